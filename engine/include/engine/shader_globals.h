#pragma once
// Values and keywords every shader of the world sees (fog parameters, lookup textures): set by
// name, kept per world, read back by tests. Nothing is drawn. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector4.h"
#include "engine/world.h"

namespace engine {

class Texture2D;

class ShaderGlobals final : public WorldSubsystem {
 public:
  // The current world's globals, made on first use.
  static ShaderGlobals& Of(World& world);
  static ShaderGlobals& Current() { return Of(World::Current()); }

  // Class-wide forms on the current world.
  static void SetGlobalFloat(std::string_view name, float value) { Current().SetFloat(ShaderIds(name), value); }
  static void SetGlobalFloat(int32_t id, float value) { Current().SetFloat(id, value); }
  static void SetGlobalVector(int32_t id, Vector4 value) { Current().SetVector(id, value); }
  static void SetGlobalColor(int32_t id, Color value) { Current().SetColor(id, value); }
  static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture2D> t) {
    Current().SetTexture(ShaderIds(name), std::move(t));
  }
  static void EnableKeyword(std::string_view keyword) { Current().Enable(keyword); }
  static void DisableKeyword(std::string_view keyword) { Current().Disable(keyword); }
  static bool IsKeywordEnabled(std::string_view keyword) { return Current().IsEnabled(keyword); }

  void SetFloat(int32_t id, float value) { floats_[id] = value; ++writes_; }
  void SetVector(int32_t id, Vector4 value) { vectors_[id] = value; ++writes_; }
  void SetColor(int32_t id, Color value) { colors_[id] = value; ++writes_; }
  void SetTexture(int32_t id, std::shared_ptr<Texture2D> t) { textures_[id] = std::move(t); ++writes_; }
  void Enable(std::string_view keyword);
  void Disable(std::string_view keyword);
  bool IsEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }

  bool HasFloat(int32_t id) const { return floats_.count(id) != 0; }
  bool HasVector(int32_t id) const { return vectors_.count(id) != 0; }
  bool HasColor(int32_t id) const { return colors_.count(id) != 0; }
  float GetFloat(int32_t id, float def = 0) const;
  Vector4 GetVector(int32_t id, Vector4 def = Vector4()) const;
  Color GetColor(int32_t id, Color def = Color(0, 0, 0, 0)) const;
  std::shared_ptr<Texture2D> GetTexture(int32_t id) const;
  // Every write of a value, for tests that check nothing was published.
  uint64_t writes() const { return writes_; }
  // Every keyword switch, in order ("+QV_ENABLE_FOG", "-QV_ENABLE_FOG").
  const std::vector<std::string>& keywordLog() const { return keywordLog_; }

  void OnPhase(Phase, World&) override {}

 private:
  static int32_t ShaderIds(std::string_view name);
  std::map<int32_t, float> floats_;
  std::map<int32_t, Vector4> vectors_;
  std::map<int32_t, Color> colors_;
  std::map<int32_t, std::shared_ptr<Texture2D>> textures_;
  std::set<std::string, std::less<>> keywords_;
  std::vector<std::string> keywordLog_;
  uint64_t writes_ = 0;
};

}  // namespace engine
