#pragma once
// Host-name resolution for the game socket: a seam, so tests can script what a name resolves
// to (both address families, refusing addresses) without touching the machine's resolver.
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/ip/address.hpp>

class IHostResolver {
 public:
  using Addresses = std::vector<asio::ip::address>;
  // Runs once per resolution, on any thread; an empty list with no error means the name has
  // no address.
  using Done = std::function<void(const std::error_code& error, Addresses addresses)>;

  virtual ~IHostResolver() = default;
  // Begins resolving `host` to all its addresses (IPv4 and IPv6, in the resolver's order).
  // False, with `error` set, when the resolution cannot even be started; `done` is not called
  // then.
  virtual bool BeginResolve(const std::string& host, Done done, std::string& error) = 0;
  // Cancels the resolutions in progress; their callbacks may still run (with an error).
  virtual void CancelAll() = 0;
};

// The system's resolver through Asio; completions run on `executor`.
class AsioHostResolver final : public IHostResolver {
 public:
  explicit AsioHostResolver(asio::any_io_executor executor);
  ~AsioHostResolver() override;

  bool BeginResolve(const std::string& host, Done done, std::string& error) override;
  void CancelAll() override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};
