#pragma once
// One model per facade name: the facade's proxies by name. Main thread only.
#include <memory>
#include <string>

#include "core/mvc/interfaces.h"
#include "core/mvc/ordered_map.h"

namespace Mevric::Core {

class Model : public Interfaces::IModel, public std::enable_shared_from_this<Model> {
 public:
  static inline const std::string DEFAULT_KEY = "Mevric";
  static inline const std::string MULTITON_MSG = "Model instance for this Multiton key already constructed!";

  // Throws std::logic_error with MULTITON_MSG when the key is taken. Registration happens in
  // GetInstance, which is how models are made.
  explicit Model(std::string key = DEFAULT_KEY);
  ~Model() override = default;

  // The model of the key, made and registered when there is none.
  static std::shared_ptr<Model> GetInstance(const std::string& key);
  static std::shared_ptr<Model> GetInstance() { return GetInstance(DEFAULT_KEY); }
  static std::shared_ptr<Model> Instance() { return GetInstance(DEFAULT_KEY); }
  // Unregisters the key and disposes its model; nothing when absent.
  static void RemoveModel(const std::string& key);
  // Clear() on every model, then forgets them.
  static void ClearAll();
  static bool Has(const std::string& key);

  std::vector<std::string> ListProxyNames() const override { return m_proxyMap.Keys(); }
  // OnRemove on every proxy, then empty.
  void Clear() override;
  // Unregisters the key and empties the map without hooks.
  void Dispose() override;
  // Sets the proxy's key and stores it under its name, replacing silently; then OnRegister.
  void RegisterProxy(Interfaces::IProxyPtr proxy) override;
  Interfaces::IProxyPtr RetrieveProxy(const std::string& proxyName) override;
  bool HasProxy(const std::string& proxyName) const override { return m_proxyMap.Contains(proxyName); }
  Interfaces::IProxyPtr RemoveProxy(const std::string& proxyName) override;

  const std::string& key() const { return m_multitonKey; }

  // Forgets every model without hooks (world teardown).
  static void ResetClassState();

 protected:
  virtual void InitializeModel() {}

  std::string m_multitonKey;
  detail::OrderedMap<Interfaces::IProxyPtr> m_proxyMap;

 private:

 public:
  // One client's models by key.
  struct State {
    detail::OrderedMap<std::shared_ptr<Model>> m_instanceMap;
  };

 private:
  static State& S();
};

}  // namespace Mevric::Core
