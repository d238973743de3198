#pragma once
// Floating numbers and images over the battle's unit views: pooled UI widgets that rise a fixed
// step per rendered frame from a unit's height, then go back to their pools. Main thread, except
// the switch `isShowEffect`, which the unit views read on the battle thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle_sim/battle/ports.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/font.h"
#include "engine/math/matrix4x4.h"
#include "engine/scene_object.h"
#include "engine/ref.h"
#include "engine/ui_graphics.h"

namespace Tolvane {
class Atlas;
}
namespace Quarrin {
class Actor;
class Unit;
}  // namespace Quarrin
class IGameUnit;
class DamageTexts;
class HpBar;
class LeaderBuffText;

class DamageText : public engine::Component {
  ENGINE_COMPONENT(DamageText, "DamageText", engine::Component)

 public:
  enum class TextType : int32_t { NONE = -1, Normal = 0, Critial = 1, Heal = 2, Buff = 3 };
  // One number handed from the battle thread through a unit view's damage queue.
  struct HurtInfo {
    int32_t num = 0;
    TextType textType = TextType::Normal;
    std::string buffDesc;
    Quarrin::Unit* attacker = nullptr;
    // Whether the attacker's squad is a hero squad, taken on the battle thread with the record
    // (the main thread never reads the squad while a tick can run).
    bool attackerIsHero = false;
  };
  static constexpr float DAMAGE_SPEED = 0.15f;
  static constexpr float CRITIAL_SPEED = 0.14f;
  static constexpr float HEAL_SPEED = 0.13f;
  static constexpr float BUFF_SPEED = 0.12f;
  static constexpr float kRise = 5;
  static constexpr const char* PATH = "assets/ui/panelui/battle/damagetext.prefab";

  DamageText() = default;
  engine::Ref<engine::Text> label;
  IGameUnit* unit = nullptr;
  float offset = 0;
  float maxOffset = 0;
  TextType lastType = TextType::NONE;
  float speed = DAMAGE_SPEED;
  bool isComplete = false;
  std::string fontName;  // the font the label uses
  // The label's glyphs from its bitmap font (none while the battle has not that font), laid out
  // from the pen at the label's origin.
  engine::AssetRef<engine::Font> font;
  std::vector<engine::Font::Quad> glyphs;
  DamageTexts* pools = nullptr;

  void Place();

 protected:
  void OnLateStep() override;
  double holdUntil_ = -1;

 private:
  friend class DamageTexts;
  // The squad-text behaviour this text's object carries once lent to one (none before).
  engine::Ref<LeaderBuffText> leaderText_;
};

// A buff text over a squad's group bar: it borrows a pooled text (whose own behaviour is off
// meanwhile) and rises in UI units from the bar's local position.
class LeaderBuffText final : public DamageText {
  ENGINE_COMPONENT(LeaderBuffText, "LeaderBuffText", DamageText)

 public:
  static constexpr float kSpeed = 2;
  static constexpr float kStart = 2;
  static constexpr float kMaxOffset = 82;
  static constexpr float kHoldSeconds = 2;
  LeaderBuffText() = default;
  Quarrin::Actor* leader = nullptr;
  engine::Ref<HpBar> hpBar;
  engine::Ref<DamageText> damageText;  // the borrowed text

 protected:
  void OnLateStep() override;

 private:
  friend class DamageTexts;
  void Follow();
  void GoBack();
};

// A rising image: placed at the end of every frame, it rises `speed` a frame until past
// `maxOffset`, then holds in place (still following) before it goes back to its pool.
class RisingImage : public engine::Component {
  ENGINE_COMPONENT(RisingImage, "RisingImage", engine::Component)

 public:
  RisingImage() = default;
  engine::Ref<engine::Image> image;
  std::string spriteName;
  float offset = 0;
  float maxOffset = 0;
  float speed = 0.12f;
  bool isComplete = false;
  DamageTexts* pools = nullptr;

  virtual void Place() {}

 protected:
  void OnLateStep() override;
  virtual float holdSeconds() const { return 1; }
  virtual void GoBack() {}

 private:
  friend class DamageTexts;
  double holdUntil_ = -1;
};

// A small image over a unit (the critical mark, the miss mark, buff icons).
class FloatImage final : public RisingImage {
  ENGINE_COMPONENT(FloatImage, "FloatImage", RisingImage)

 public:
  static constexpr const char* CRITICAL = "com_baoji";
  static constexpr const char* AtlasPath = "assets/ui/atlas/fightfont_char/fightfont_char.asset";
  static constexpr float kSpeed = 0.12f;
  static constexpr float kHoldSeconds = 1;

  FloatImage() = default;
  IGameUnit* unit = nullptr;
  void Place() override;

 protected:
  void GoBack() override;
};

// An image over a squad's group bar: it rises from the bar's world position by 1 and holds 2 s.
class LeaderFloatImage final : public RisingImage {
  ENGINE_COMPONENT(LeaderFloatImage, "LeaderFloatImage", RisingImage)

 public:
  static constexpr float kMaxOffset = 1;
  static constexpr float kHoldSeconds = 2;
  LeaderFloatImage() = default;
  Quarrin::Actor* leader = nullptr;
  engine::Ref<HpBar> hpBar;
  void Place() override;

 protected:
  float holdSeconds() const override { return kHoldSeconds; }
  void GoBack() override;
};

// One battle's floating texts and images: the pools, the roots they draw under, the two
// cameras and the switches. Made when the battle's follow canvas is; Clear ends it.
class DamageTexts {
 public:
  static constexpr int kPrepared = 50;
  static constexpr const char* kWhiteFont = "fightwhitefont";
  static constexpr const char* kRedFont = "fightredfont";
  static constexpr const char* kYellowFont = "fightyellowfont";
  static constexpr const char* kGreenFont = "fightgreenfont";
  static constexpr const char* kTextFont = "fzzhjt";
  // Bundles of the fonts ("font/" + the font's name; the asset has the font's name): the four
  // fight fonts, then the buff texts' font.
  static constexpr const char* kFontBundles[5] = {"font/fightwhitefont", "font/fightredfont", "font/fightyellowfont",
                                                  "font/fightgreenfont", "font/fzzhjt"};

  DamageTexts() = default;
  ~DamageTexts();
  DamageTexts(const DamageTexts&) = delete;
  DamageTexts& operator=(const DamageTexts&) = delete;

  // Damage numbers and buff texts on or off; the unit views read it on the battle thread.
  std::atomic<bool> isShowEffect{false};
  bool isAtkerUseWhite = true;
  engine::Ref<engine::Camera> m_MainCamera;
  engine::Ref<engine::Camera> m_UICamera;
  // The fight fonts the numbers take their glyphs from, the buff texts' font (`origionFont`,
  // "fzzhjt"), and the atlas of the floating images (FloatImage::AtlasPath). Cache loads them
  // through the bundle manager when it runs; tests may set them. Without the buff texts' font
  // those texts keep the engine's own text metrics.
  engine::AssetRef<engine::Font> whiteFont, redFont, yellowFont, greenFont, origionFont;
  std::shared_ptr<Tolvane::Atlas> atlas;

  // Makes the roots under `parent` (null: scene roots) and the prepared texts.
  void Cache(engine::Transform* parent = nullptr);
  // Destroys the roots with every widget under them, empties the pools and gives the fonts'
  // bundles back.
  void Clear();

  void ShowDamage(IGameUnit& unit, const DamageText::HurtInfo& info);
  void ShowImage(IGameUnit& unit, std::string_view sprite, bool move);
  // Over the squad's group bar (the leader's `hpBar`); nothing without one.
  void ShowLeaderBuff(Quarrin::Actor& leader, const DamageText::HurtInfo& info);
  void ShowLeaderImage(Quarrin::Actor& leader, std::string_view sprite, bool move);

  // Every text now floating, with the view it floats over.
  template <class F>
  void ForEachShown(F&& fn) const {
    for (const auto& r : m_Roots)
      if (auto* root = r.get())
        for (auto* t : root->template GetComponentsBelow<DamageText>())
          if (t->unit) fn(*t);
  }
  size_t freeTexts() const { return m_FreeTexts.size(); }
  size_t madeTexts() const { return m_MadeTexts; }
  size_t freeImages() const { return m_FreeImages.size(); }
  size_t freeLeaderImages() const { return m_FreeLeaderImages.size(); }
  // The characters reported missing from each font this battle (each logged once).
  size_t missingGlyphsReported() const { return m_MissingReported.size(); }

  // Back to the pools (the widgets call these when they complete).
  void Return(DamageText& text);
  void Return(FloatImage& image);
  void Return(LeaderFloatImage& image);
  // The world point seen where `anchor` is seen by the battle camera.
  bool Project(const engine::Vector3& anchor, engine::Vector3& out) const;
  // Puts a widget at a world point (as Transform::SetPosition does).
  void MoveTo(engine::Transform& t, const engine::Vector3& world);

 private:
  using HurtInfo = DamageText::HurtInfo;
  DamageText& TakeText();
  DamageText& MakeText();
  engine::Transform* Root(DamageText::TextType type) const;
  // The first free widget still alive, or null.
  template <class W>
  static W* TakeFree(std::deque<W*>& free);
  // Starts an image rising from `offset` to `maxOffset`, or holding at once when it does not move.
  void Launch(RisingImage& img, std::string_view sprite, float offset, float maxOffset, bool move,
              double holdSeconds);
  template <class W>
  W& NewImage(const char* name);

  // Loads the fonts and the atlas through the bundle manager (once per battle).
  void LoadAssets();
  void WarnMissing(const std::string& path, const std::string& warning);
  const engine::AssetRef<engine::Font>& FontNamed(const char* name) const;
  // The font named for the label and its asset (none while the battle lacks it).
  void SetFont(DamageText& t, const char* name) const;
  // Lays the label's text out in the text's font; a character the font lacks takes no room and
  // shows nothing, and is logged once per font.
  void LayOut(DamageText& t, const std::string& text);

  engine::Ref<engine::SceneObject> m_Roots[4];  // damage, critical, heal, buff (later draw over)
  std::deque<DamageText*> m_FreeTexts;
  std::deque<FloatImage*> m_FreeImages;
  std::deque<LeaderFloatImage*> m_FreeLeaderImages;
  size_t m_MadeTexts = 0;
  std::vector<std::string> m_HeldFontBundles;  // one synchronous reference each
  std::vector<std::string> m_WarnedMissing;  // fonts and atlas missing, each warned about once a battle
  std::set<std::pair<std::string, char32_t>> m_MissingReported;  // (font, character)
  // Parents' world matrices and their inverses (MoveTo).
  struct Space {
    engine::Matrix4x4 world;
    engine::Matrix4x4 inverse;
    bool valid = false;
  };
  Space m_Spaces[4];
  size_t m_NextSpace = 0;
};

// Effect objects through which the simulation floats a free text or image over a unit; each
// request makes a new one, which shows itself on Load and asks for its own despawn at once.
class FloatEffectObject : public Quarrin::IEffectObject {
 public:
  explicit FloatEffectObject(DamageTexts* pools) : m_Pools(pools) {}
  IGameUnit* unit = nullptr;
  std::string msg;
  void SetEffect(Quarrin::BattleEffect*) override {}
  void SetPath(int32_t) override {}
  void Load(Quarrin::IEffectObjectFactory* factory) override;
  void Unload() override {}
  void Over(bool) override {}
  void Update(float) override {}
  bool needUpdate() const override { return false; }
  Quarrin::Fix totalTime() const override { return m_Total; }
  void totalTime(Quarrin::Fix value) override { m_Total = value; }

 protected:
  virtual void Show(DamageTexts& pools, IGameUnit& unit) = 0;

 private:
  DamageTexts* m_Pools;
  Quarrin::Fix m_Total;
};

class FloatTextObject final : public FloatEffectObject {
 public:
  static constexpr int32_t FLOAT_TEXT = 9;
  using FloatEffectObject::FloatEffectObject;

 protected:
  void Show(DamageTexts& pools, IGameUnit& unit) override;
};

class FloatImageObject final : public FloatEffectObject {
 public:
  static constexpr int32_t FLOAT_IMAGE = 10;
  using FloatEffectObject::FloatEffectObject;

 protected:
  void Show(DamageTexts& pools, IGameUnit& unit) override;
};
