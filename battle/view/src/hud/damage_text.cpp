/*
 * Shows floating numbers, buff texts and images above units and squad bars, reusing the widgets
 * through free lists. A Show call takes a widget or makes one, styles it, sets its offset range
 * and activates it; from then on the widget's own late step raises it, holds it if its kind
 * requires that, and hands it back through Return. Unit widgets are projected from the world
 * camera to the UI camera, while leader widgets follow their bar. Cache has to run first for the
 * roots to exist, and Clear drops widgets, fonts and atlas together.
 */
#include "battle_view/hud/damage_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/hud/hp_bar.h"
#include "core/helper_format.h"
#include "core/logger.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/text_generator.h"
#include "engine/transform.h"
#include "engine/texture.h"
#include "engine/world.h"
#include "resources/resource_manager.h"
#include "ui/ui_bind.h"

namespace {

const engine::Color kBuffColor(254 / 255.0f, 212 / 255.0f, 72 / 255.0f, 1);  // #fed448

double Now() { return engine::World::Current().time().gameTime(); }

// A widget shown before this frame's late step, or between frames, is placed by its own late
// step before anything draws; only one shown later in the frame needs placing at once.
bool PlacedBeforeDrawn() {
  const engine::Phase phase = engine::World::Current().phase();
  return phase < engine::Phase::LateStep || phase == engine::Phase::Idle;
}

// The grouped digits of an amount ("12,345", "-1,234"), as the amount format writes them, into
// the label's own storage: a number's text fits the string's inline buffer, so showing one
// allocates nothing. Amounts beyond the format's cap go through the format itself.
void SetAmount(std::string& out, int64_t v, bool plus) {
  // The cap bounds the length: 99,999,999,999 takes 14 characters, 15 with a sign, well inside
  // buf. It also keeps the negation below from overflowing, since the lowest int64 value has
  // already left through the format.
  if (v > 99999999999LL || v < -99999999999LL) {
    out = (plus ? "+" : "") + Helper::FormatNormalAmount(v);
    return;
  }
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  uint64_t u = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
  int digits = 0;
  // Digits are written backwards from the end of buf, with a comma before each fourth one: 12345
  // gives 5, 4, 3, then a comma, then 2 and 1, read as "12,345". Testing at the bottom lets zero
  // still write its one digit.
  do {
    if (digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
    ++digits;
  } while (u != 0);
  if (v < 0) *--p = '-';
  if (plus) *--p = '+';
  out.assign(p, static_cast<size_t>(end - p));
}

// Finds the point `offset` above the unit's position. Without a unit or its object it returns
// false and leaves `out` untouched, and the callers then don't move the widget.
bool Anchor(IGameUnit* unit, float offset, engine::Vector3& out) {
  auto* o = unit ? unit->obj() : nullptr;
  if (!o) return false;
  out = o->transform().position() + engine::Vector3(0, offset, 0);
  return true;
}

}  // namespace

// ---- widgets ----

void DamageText::Place() {
  engine::Vector3 anchor, at;
  if (pools && Anchor(unit, offset, anchor) && pools->Project(anchor, at)) pools->MoveTo(transform(), at);
}

// Runs in two stages told apart by holdUntil_: negative means rising, otherwise it is the game
// time at which the hold ends. The hold is tested first because isComplete is already true by then
// and would end the step early.
void DamageText::OnLateStep() {
  if (holdUntil_ >= 0) {
    // The small slack keeps a rounding error in the summed time from costing one more frame.
    if (Now() >= holdUntil_ - 1e-6) {
      holdUntil_ = -1;
      speed = BUFF_SPEED;
      if (pools) pools->Return(*this);
    }
    return;
  }
  if (isComplete) return;
  // The rise is a fixed amount per late step, not scaled by elapsed time.
  offset += speed;
  Place();
  if (offset > maxOffset) {
    isComplete = true;
    // Buff texts stay readable for one more unit of game time at the top; the other types go back
    // to the pool in the same step.
    if (lastType == TextType::Buff) {
      speed = 0;
      holdUntil_ = Now() + 1;
    } else if (pools) {
      pools->Return(*this);
    }
  }
}

void FloatImage::Place() {
  engine::Vector3 anchor, at;
  if (pools && Anchor(unit, offset, anchor) && pools->Project(anchor, at)) pools->MoveTo(transform(), at);
}

// Unlike the texts, this doesn't test isComplete: holdUntil_ alone decides. An image launched
// without movement has its hold set from the start, so it skips the rise and just follows until
// the time is up.
void RisingImage::OnLateStep() {
  if (holdUntil_ >= 0) {
    Place();  // a holding image still follows
    if (Now() >= holdUntil_ - 1e-6) {
      holdUntil_ = -1;
      speed = FloatImage::kSpeed;
      GoBack();
    }
    return;
  }
  offset += speed;
  Place();
  if (offset > maxOffset) {
    isComplete = true;
    speed = 0;
    holdUntil_ = Now() + holdSeconds();
  }
}

void FloatImage::GoBack() {
  if (pools) pools->Return(*this);
}

// Works from the bar's local position with no camera projection, unlike DamageText::Place. If the
// bar is gone the text stays where it was.
void LeaderBuffText::Follow() {
  auto* bar = hpBar.get();
  if (!bar) return;
  transform().SetLocalPosition(bar->transform().localPosition() + engine::Vector3(0, offset, 0));
}

// Ends the loan: this behaviour is switched off and the DamageText it was riding on goes back to
// the free list. Clearing damageText afterwards keeps a second call from returning the same text
// twice.
void LeaderBuffText::GoBack() {
  holdUntil_ = -1;
  owner().SetActive(false);
  SetEnabled(false);
  if (auto* t = damageText.get())
    if (pools) pools->Return(*t);
  damageText = nullptr;
  leader = nullptr;
}

void LeaderBuffText::OnLateStep() {
  if (holdUntil_ >= 0) {
    if (Now() >= holdUntil_ - 1e-6) {
      speed = kSpeed;
      GoBack();
    }
    return;
  }
  if (isComplete) return;
  offset += speed;
  Follow();
  if (offset > maxOffset) {
    isComplete = true;
    if (lastType == TextType::Buff) {
      speed = 0;
      holdUntil_ = Now() + kHoldSeconds;
    } else {
      GoBack();
    }
  }
}

// The bar's world position is already in the space the image is shown in, so it goes to MoveTo
// without Project.
void LeaderFloatImage::Place() {
  auto* bar = hpBar.get();
  if (!bar) return;
  const engine::Vector3 at = bar->transform().position() + engine::Vector3(0, offset, 0);
  if (pools) pools->MoveTo(transform(), at);
  else transform().SetPosition(at);
}

void LeaderFloatImage::GoBack() {
  if (pools) pools->Return(*this);
}

// ---- pools ----

DamageTexts::~DamageTexts() = default;

// Goes through viewport coordinates: the world camera says where on screen the anchor lies, and
// the UI camera turns that into a point in its own world. With either camera absent `out` is not
// written.
bool DamageTexts::Project(const engine::Vector3& anchor, engine::Vector3& out) const {
  auto* world = m_MainCamera.get();
  auto* ui = m_UICamera.get();
  if (!world || !ui) return false;
  out = ui->ViewportToWorld(world->WorldToViewport(anchor));
  return true;
}

void DamageTexts::MoveTo(engine::Transform& t, const engine::Vector3& world) {
  engine::Transform* parent = t.parent();
  if (!parent) {
    t.SetPosition(world);
    return;
  }
  // Every widget of a frame sits under one of four roots that seldom move: their inverses are
  // kept, each for as long as its root's matrix stays the same byte for byte.
  const engine::Matrix4x4 parentWorld = parent->localToWorld();
  // Comparing bytes means the slightest change of a root's matrix misses and computes a new
  // inverse, so a stale one is not used.
  for (const auto& space : m_Spaces)
    if (space.valid && std::memcmp(&space.world, &parentWorld, sizeof parentWorld) == 0) {
      t.SetLocalPosition(space.inverse.MultiplyPoint3x4(world));
      return;
    }
  // On a miss the slots are overwritten in turn, wrapping at the array's end, so the entry stored
  // longest ago goes first.
  Space& space = m_Spaces[m_NextSpace];
  m_NextSpace = (m_NextSpace + 1) % std::size(m_Spaces);
  space.world = parentWorld;
  space.inverse = parentWorld.inverse();
  space.valid = true;
  t.SetLocalPosition(space.inverse.MultiplyPoint3x4(world));
}

// Can be called again: existing roots are kept, and texts are made only up to kPrepared. The order
// of kNames must match the indices in Root(). Roots come before texts because MakeText parents
// each new text under the first root.
void DamageTexts::Cache(engine::Transform* parent) {
  static constexpr const char* kNames[4] = {"damageRoot", "criticalRoot", "healRoot", "buffRoot"};
  for (int i = 0; i < 4; ++i) {
    if (m_Roots[i]) continue;
    auto& root = engine::SceneObject::CreateWithRect(kNames[i]);
    if (parent) root.transform().SetParent(parent, false);
    root.transform().SetLocalPosition({0, 0, 0});
    m_Roots[i] = &root;
  }
  while (m_MadeTexts < kPrepared) m_FreeTexts.push_back(&MakeText());
  LoadAssets();
}

// Fills only the slots that are still empty, so a later call retries what failed before. Does
// nothing until the resource manager is initialized. The slots, names and kFontBundles are
// parallel arrays and must keep the same order.
void DamageTexts::LoadAssets() {
  using RM = Tolvane::ResourceManager;
  if (!RM::IsInitialized()) return;
  engine::AssetRef<engine::Font>* slots[5] = {&whiteFont, &redFont, &yellowFont, &greenFont, &origionFont};
  const char* names[5] = {kWhiteFont, kRedFont, kYellowFont, kGreenFont, kTextFont};
  for (int i = 0; i < 5; ++i) {
    if (*slots[i]) continue;
    const std::string bundle = kFontBundles[i];
    // Comparing the count before and after shows whether this load took a reference. Only then is
    // the bundle noted, so Clear gives back just what was taken, even if the font itself came back
    // null.
    const int32_t before = RM::SyncReferenceCount(bundle);
    auto font = RM::LoadAsset<engine::Font>(bundle, names[i], engine::AssetKind::Font);
    // The font keeps its bundle's reference until the battle ends.
    if (RM::SyncReferenceCount(bundle) > before) m_HeldFontBundles.push_back(bundle);
    if (font) {
      *slots[i] = engine::AssetRef<engine::Font>(std::move(font));
      continue;
    }
    WarnMissing(bundle, "[DamageText] no font " + bundle +
                            (names[i] == kTextFont ? ": buff texts keep the engine's text metrics"
                                                   : ": its numbers show no glyphs"));
  }
  if (!atlas) {
    const std::string path = FloatImage::AtlasPath;
    const int32_t before = RM::SyncReferenceCount(path);
    auto list = std::dynamic_pointer_cast<engine::SpriteList>(RM::LoadAsset(path, engine::AssetKind::SpriteList));
    // The sprites hold what they need; the bundle's reference goes back at once.
    if (RM::SyncReferenceCount(path) > before) RM::UnloadSyncLoadedBundle(path);
    if (list) atlas = Tolvane::Atlas::From(*list);
    else WarnMissing(path, "[FloatImage] no atlas " + path + ": the images show no sprite");
  }
}

// Warns once per path; the list is emptied by Clear, so the next battle can warn again.
void DamageTexts::WarnMissing(const std::string& path, const std::string& warning) {
  if (std::find(m_WarnedMissing.begin(), m_WarnedMissing.end(), path) != m_WarnedMissing.end()) return;
  m_WarnedMissing.push_back(path);
  engine::Console::Current().Write(engine::Channel::Warning, warning);
}

void DamageTexts::SetFont(DamageText& t, const char* name) const {
  if (t.fontName != name) {
    t.fontName = name;
    if (auto* label = t.label.get()) label->font = name;
  }
  // Checked apart from the name: a text may already carry the right name from a time when the slot
  // was still empty, and it must pick up the font once that is loaded.
  const engine::AssetRef<engine::Font>& f = FontNamed(name);
  if (!(t.font == f)) t.font = f;
}

// Old glyphs are cleared first, so a text without a font keeps none from its previous use. The
// slower walk over the characters runs only when Layout counted missing glyphs, and each pair of
// font and character is reported once until Clear.
void DamageTexts::LayOut(DamageText& t, const std::string& text) {
  t.glyphs.clear();
  const engine::Font* f = t.font.get();
  if (!f) return;
  int missing = 0;
  f->Layout(text, 1, &t.glyphs, &missing);
  if (missing == 0) return;
  for (char32_t c : engine::DecodeUtf8(text)) {
    if (f->Find(c) || !m_MissingReported.emplace(f->name(), c).second) continue;
    if constexpr (Tolvane::Logger::kDebugEnabled) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      Tolvane::Logger::LogDebug("[DamageText] font " + f->name() + " has no glyph for " + code +
                                ": it takes no room and shows nothing");
    }
  }
}

// Compares pointers, not characters, so callers must pass the class's own constants; an equal
// string from elsewhere gets the empty kNone. That static also lets the function return a
// reference in every case.
const engine::AssetRef<engine::Font>& DamageTexts::FontNamed(const char* name) const {
  static const engine::AssetRef<engine::Font> kNone;
  if (name == kWhiteFont) return whiteFont;
  if (name == kRedFont) return redFont;
  if (name == kYellowFont) return yellowFont;
  if (name == kGreenFont) return greenFont;
  if (name == kTextFont) return origionFont;
  return kNone;
}

// The free lists hold plain pointers to widgets under the roots, so they are emptied before the
// roots are destroyed. Fonts are dropped before their bundles are released. Resetting m_MadeTexts
// makes the next Cache prepare its texts anew.
void DamageTexts::Clear() {
  m_FreeTexts.clear();
  m_FreeImages.clear();
  m_FreeLeaderImages.clear();
  for (auto& r : m_Roots) {
    if (auto* o = r.get()) engine::Destroy(*o);
    r = nullptr;
  }
  m_MadeTexts = 0;
  whiteFont = redFont = yellowFont = greenFont = origionFont = {};
  atlas.reset();
  if (Tolvane::ResourceManager::IsInitialized())
    for (const auto& b : m_HeldFontBundles) Tolvane::ResourceManager::UnloadSyncLoadedBundle(b);
  m_HeldFontBundles.clear();
  m_WarnedMissing.clear();
  m_MissingReported.clear();
}

// Every type without its own case, NONE included, falls to the damage root. Null until Cache has
// made the roots.
engine::Transform* DamageTexts::Root(DamageText::TextType type) const {
  int i = 0;
  switch (type) {
    case DamageText::TextType::Critial: i = 1; break;
    case DamageText::TextType::Heal: i = 2; break;
    case DamageText::TextType::Buff: i = 3; break;
    default: i = 0; break;
  }
  auto* o = m_Roots[i].get();
  return o ? &o->transform() : nullptr;
}

DamageText& DamageTexts::MakeText() {
  auto& go = engine::SceneObject::CreateWithRect("DamageText");
  if (auto* root = Root(DamageText::TextType::Normal)) go.transform().SetParent(root, false);
  auto& label = go.AddComponent<engine::Text>();
  auto& text = go.AddComponent<DamageText>();
  text.label = &label;
  text.pools = this;
  go.SetActive(false);
  ++m_MadeTexts;
  return text;
}

// Takes the widget that has rested longest. Entries whose Ref tests false are discarded on the
// way; null tells the caller to make a new one.
template <class W>
W* DamageTexts::TakeFree(std::deque<W*>& free) {
  while (!free.empty()) {
    W* w = free.front();
    free.pop_front();
    if (engine::Ref<W>(w)) return w;
  }
  return nullptr;
}

template <class W>
W& DamageTexts::NewImage(const char* name) {
  auto& go = engine::SceneObject::CreateWithRect(name);
  if (auto* root = Root(DamageText::TextType::Buff)) go.transform().SetParent(root, false);
  auto& w = go.AddComponent<W>();
  w.image = &go.AddComponent<engine::Image>();
  w.pools = this;
  return w;
}

DamageText& DamageTexts::TakeText() {
  if (DamageText* t = TakeFree(m_FreeTexts)) return *t;
  return MakeText();
}

// The list isn't checked for duplicates, so a text must come back once per loan; a second entry
// would hand one widget to two users.
void DamageTexts::Return(DamageText& text) {
  text.owner().SetActive(false);
  text.unit = nullptr;
  m_FreeTexts.push_back(&text);
}

void DamageTexts::Return(FloatImage& image) {
  image.owner().SetActive(false);
  image.unit = nullptr;
  m_FreeImages.push_back(&image);
}

void DamageTexts::Return(LeaderFloatImage& image) {
  image.owner().SetActive(false);
  image.leader = nullptr;
  image.hpBar = nullptr;
  m_FreeLeaderImages.push_back(&image);
}

void DamageTexts::ShowDamage(IGameUnit& unit, const HurtInfo& info) {
  using T = DamageText::TextType;
  if (!unit.obj()) return;
  // A critical hit puts a still image over the attacker, not over the unit that was hit. Unless
  // the attacker is a hero, that is all: the method leaves before a number is taken from the pool.
  if (info.textType == T::Critial) {
    auto* attacker = info.attacker ? dynamic_cast<IGameUnit*>(info.attacker) : nullptr;
    if (attacker) ShowImage(*attacker, FloatImage::CRITICAL, false);
    if (!info.attackerIsHero) return;
  }
  DamageText& t = TakeText();
  // A text last borrowed by a squad's buff text is driven by this behaviour alone.
  if (auto* leaderText = t.leaderText_.get()) leaderText->SetEnabled(false);
  t.unit = &unit;
  auto* label = t.label.get();
  if (info.textType == T::Heal) SetAmount(label->text, info.num, true);
  else if (info.textType == T::Buff) label->text = info.buffDesc;
  else SetAmount(label->text, info.num, false);
  // Chosen on each showing, outside the restyling below, because two normal hits in a row may need
  // different fonts. White is used when "camp is 1" and isAtkerUseWhite agree, so camp 1 with the
  // flag set gives white, and camp 1 without it gives red.
  if (info.textType == T::Normal) {
    const bool overDefender = unit.GetUnit() && static_cast<int>(unit.GetUnit()->camp) == 1;
    SetFont(t, overDefender == isAtkerUseWhite ? kWhiteFont : kRedFont);
  }
  // Colour, scale, speed and root depend on the type alone, so a text reused for the same type
  // keeps them. A text that was lent to a leader buff has lastType NONE and is styled in full.
  if (info.textType != t.lastType) {
    float scale = 1;
    switch (info.textType) {
      case T::Critial:
        SetFont(t, kYellowFont);
        label->color = engine::Color(1, 1, 1, 1);
        t.speed = DamageText::CRITIAL_SPEED;
        break;
      case T::Heal:
        SetFont(t, kGreenFont);
        label->color = engine::Color(1, 1, 1, 1);
        scale = 0.8f;
        t.speed = DamageText::HEAL_SPEED;
        break;
      case T::Buff:
        SetFont(t, kTextFont);
        label->fontSize = 16;
        label->fontStyle = engine::FontStyle::Normal;
        label->color = kBuffColor;
        t.speed = DamageText::BUFF_SPEED;
        break;
      default:
        label->color = engine::Color(1, 1, 1, 1);
        scale = 0.8f;
        t.speed = DamageText::DAMAGE_SPEED;
        break;
    }
    label->transform().SetLocalScale({scale, scale, scale});
    if (auto* root = Root(info.textType)) t.transform().SetParent(root, false);
    t.lastType = info.textType;
  }
  LayOut(t, label->text);
  // The rise starts at the unit's height and ends kRise above it.
  t.offset = unit.Height();
  t.maxOffset = t.offset + DamageText::kRise;
  t.isComplete = false;
  t.holdUntil_ = -1;
  // Needed after a leader buff, which switches this behaviour off while it borrows the text.
  t.SetEnabled(true);
  t.owner().SetActive(true);
  if (!PlacedBeforeDrawn()) t.Place();
}

void DamageTexts::ShowImage(IGameUnit& unit, std::string_view sprite, bool move) {
  if (!unit.obj()) return;
  FloatImage* img = TakeFree(m_FreeImages);
  if (!img) img = &NewImage<FloatImage>("FloatImage");
  img->unit = &unit;
  Launch(*img, sprite, unit.Height(), unit.Height() + DamageText::kRise, move, FloatImage::kHoldSeconds);
}

// Shared by unit and leader images. With `move` the image rises first and OnLateStep starts the
// hold at the top; without it the hold starts now, at the starting offset. The caller must set the
// unit or bar first, since Place may run at the end.
void DamageTexts::Launch(RisingImage& img, std::string_view sprite, float offset, float maxOffset, bool move,
                         double holdSeconds) {
  img.spriteName.assign(sprite);
  if (auto* image = img.image.get()) {
    // A name the atlas lacks leaves the image without a sprite; it still rises and holds.
    image->sprite = atlas ? engine::AssetRef<engine::Sprite>(atlas->GetShared(img.spriteName)) : engine::AssetRef<engine::Sprite>();
    if (image->sprite) image->SetNativeSize();
  }
  img.offset = offset;
  img.maxOffset = maxOffset;
  img.isComplete = !move;
  img.speed = move ? FloatImage::kSpeed : 0;
  img.holdUntil_ = move ? -1 : Now() + holdSeconds;
  img.owner().SetActive(true);
  if (!PlacedBeforeDrawn()) img.Place();
}

// Borrows a pooled DamageText and lets a LeaderBuffText on the same object drive it, with its own
// behaviour switched off so that the two don't both move it. Without an HpBar nothing is taken
// from the pool.
void DamageTexts::ShowLeaderBuff(Quarrin::Actor& leader, const HurtInfo& info) {
  auto* bar = dynamic_cast<HpBar*>(leader.hpBar);
  if (!bar) return;
  DamageText& borrowed = TakeText();
  borrowed.SetEnabled(false);
  borrowed.unit = nullptr;
  // The leader behaviour stays on the object after the first loan, so it is looked up before a new
  // one is added.
  auto* lt = borrowed.leaderText_.get();
  if (!lt) lt = borrowed.owner().GetComponent<LeaderBuffText>();
  if (!lt) lt = &borrowed.owner().AddComponent<LeaderBuffText>();
  borrowed.leaderText_ = lt;
  lt->damageText = &borrowed;
  lt->hpBar = bar;
  lt->leader = &leader;
  lt->label = borrowed.label;
  lt->pools = this;
  auto* label = borrowed.label.get();
  if (label) {
    label->text = info.buffDesc;
    label->fontSize = 16;
    label->fontStyle = engine::FontStyle::Normal;
    label->color = kBuffColor;
    label->transform().SetLocalScale({1, 1, 1});
    label->font = kTextFont;
  }
  lt->fontName = kTextFont;
  lt->font = origionFont;
  LayOut(*lt, info.buffDesc);
  // For this showing only the leader text holds a font and glyphs.
  borrowed.font = {};
  borrowed.glyphs.clear();
  // The borrowed text now carries the buff style; its next own use restyles it whole.
  borrowed.lastType = DamageText::TextType::NONE;
  if (auto* root = Root(DamageText::TextType::Buff)) borrowed.transform().SetParent(root, false);
  lt->speed = LeaderBuffText::kSpeed;
  lt->offset = LeaderBuffText::kStart;
  lt->maxOffset = LeaderBuffText::kMaxOffset;
  lt->lastType = info.textType;
  lt->isComplete = false;
  lt->holdUntil_ = -1;
  lt->SetEnabled(true);
  borrowed.owner().SetActive(true);
  lt->Follow();
}

void DamageTexts::ShowLeaderImage(Quarrin::Actor& leader, std::string_view sprite, bool move) {
  auto* bar = dynamic_cast<HpBar*>(leader.hpBar);
  if (!bar) return;
  LeaderFloatImage* img = TakeFree(m_FreeLeaderImages);
  // The layer is set once, on creation; images from the free list already have it.
  if (!img) {
    img = &NewImage<LeaderFloatImage>("LeaderFloatImage");
    Pellon::EngineUtils::SetLayer(&img->owner(), "UI");
  }
  img->leader = &leader;
  img->hpBar = bar;
  Launch(*img, sprite, 0, LeaderFloatImage::kMaxOffset, move, LeaderFloatImage::kHoldSeconds);
}

// The effect object is only a messenger: it shows its widget and is handed back to the factory at
// once, even when there was nothing to show. Despawning comes last because Show still reads
// members of this object.
void FloatEffectObject::Load(Quarrin::IEffectObjectFactory* factory) {
  if (m_Pools && unit) Show(*m_Pools, *unit);
  if (factory) factory->DespawnEffect(this);
}

// The amount 0 is not displayed, since a Buff text takes its label from the message.
void FloatTextObject::Show(DamageTexts& pools, IGameUnit& unit) {
  pools.ShowDamage(unit, {0, DamageText::TextType::Buff, msg, nullptr});
}

void FloatImageObject::Show(DamageTexts& pools, IGameUnit& unit) { pools.ShowImage(unit, msg, true); }
