/*
 * Resolves host names through Asio, with the running resolvers kept in a shared state that is
 * touched on one strand only. BeginResolve and CancelAll just post to that strand, so a cancel
 * posted after a resolve finds its resolver already listed. The posted handlers own the state,
 * which lets them finish after the AsioHostResolver itself is gone.
 */
#include "host_resolver.h"

#include <algorithm>
#include <list>

#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>

using asio::ip::tcp;

// Resolvers live on one strand: they are made, cancelled and completed there only.
struct AsioHostResolver::State {
  explicit State(asio::any_io_executor executor) : strand(asio::make_strand(std::move(executor))) {}
  asio::strand<asio::any_io_executor> strand;
  std::list<std::shared_ptr<tcp::resolver>> live;
};

AsioHostResolver::AsioHostResolver(asio::any_io_executor executor) : state_(std::make_shared<State>(std::move(executor))) {}

AsioHostResolver::~AsioHostResolver() { CancelAll(); }

bool AsioHostResolver::BeginResolve(const std::string& host, Done done, std::string& error) {
  try {
    auto st = state_;
    asio::post(st->strand, [st, host, done = std::move(done)]() mutable {
      auto resolver = std::make_shared<tcp::resolver>(st->strand);
      st->live.push_back(resolver);
      resolver->async_resolve(
          host, "", [st, resolver, done = std::move(done)](const std::error_code& ec, tcp::resolver::results_type results) {
            st->live.remove(resolver);
            Addresses out;
            if (!ec) {
              // One entry per address: the resolver may list an address once per socket type.
              for (const auto& entry : results) {
                asio::ip::address a = entry.endpoint().address();
                if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
              }
            }
            // Runs on the strand, so a slow callback delays the other completions and any cancel.
            // After an error the list is empty.
            done(ec, std::move(out));
          });
    });
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

void AsioHostResolver::CancelAll() {
  auto st = state_;
  asio::post(st->strand, [st] {
    // Cancelling only makes the handlers complete with an error later; they remove their own
    // entries, so the list does not change during this loop.
    for (auto& r : st->live) r->cancel();
  });
}
