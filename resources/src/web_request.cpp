#include "resources/web_request.h"

#include "core/logger.h"
#include "core/world_owned.h"
#include "resources/resource_services.h"

namespace Tolvane {

WebRequestUtil::State& WebRequestUtil::S() { return CurrentOrWorld<ResourceServices>().webRequest; }

void WebRequestUtil::BasicSetup(WebRequest& request) {
  if (const auto& locale = S().Locale) request.SetRequestHeader("X-QV-Locale", *locale);
  // Certificate validation needs nothing here: every request checks the chain against the trusted
  // roots and the host name, and nothing in the framework can switch that off.
}

bool StreamingDownloadHandler::ReceiveData(const uint8_t* data, int32_t length) {
  if (!ReceiveDataAction) {
    Logger::LogError("[StreamingDownloadHandler] No receive action set; transfer aborted");
    return false;
  }
  return ReceiveDataAction(data, length);
}

HeadRequestHandler::HeadRequestHandler(const std::string& url, std::shared_ptr<HttpClient> client)
    : www(std::make_unique<WebRequest>(url, "GET", std::move(client))) {
  www->SetDownloadHandler(this);
  WebRequestUtil::BasicSetup(*www);
  // An empty Accept-Encoding asks for the body as stored, so Content-Length is the file's length.
  www->SetRequestHeader("Accept-Encoding", "");
  www->SetTimeout(kTimeoutSeconds);
  // A file of no bytes has no chunk to wait for; its length comes with the end of the answer.
  www->OnCompleted([this](WebRequest& r) {
    if (!receiveContentLength && r.Result() == WebRequestResult::Success) TakeContentLength();
  });
  www->Send();
}

HeadRequestHandler::~HeadRequestHandler() { www.reset(); }

bool HeadRequestHandler::MoveNext() { return !receiveContentLength && !www->IsDone(); }

bool HeadRequestHandler::ReceiveData(const uint8_t*, int32_t) {
  if (!receiveContentLength) {
    receiveContentLength = true;
    TakeContentLength();
  }
  return false;  // the headers were all we wanted
}

void HeadRequestHandler::TakeContentLength() {
  const int64_t code = www->ResponseCode();
  if (code < 200 || code >= 300) return;
  contentLength = www->GetResponseHeader("Content-Length");
}

}  // namespace Tolvane
