// Any chat text is sized with only breaks added, and gives icons whose vertex index points into the parsed text, ranges inside it,
// and effects that stay within their budget. Set on a rich text, it builds a mesh, places its
// pooled icons and bars, takes clicks, and gives every object back when destroyed. Never a
// crash, hang or unbounded allocation.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform_pool/pool.h"
#include "ui/rich_text.h"
#include "ui/rich_text_markup.h"
#include "ui/text_adaption.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

engine::World& TheWorld() {
  static engine::World world([] {
    engine::World::Options o;
    o.echoConsole = false;
    return o;
  }());
  return world;
}

// The icon templates every input's rich text spawns from; made once, kept for the run.
pool::SpawnPool& ThePool() {
  static engine::Ref<pool::SpawnPool> pool;
  if (!pool) {
    auto& root = engine::SceneObject::Create("FuzzIcons");
    auto& p = root.AddComponent<pool::SpawnPool>();
    for (const char* name : {"FaceImage", "coin", "b"}) {
      auto& original = engine::SceneObject::CreateWithRect(name);
      original.AddComponent<engine::Image>();
      original.SetActive(false);
      pool::TemplatePoolSettings s;
      s.original = engine::Ref<engine::SceneObject>(&original);
      p.CreateTemplatePool(s);
    }
    pool = engine::Ref<pool::SpawnPool>(&p);
  }
  return *pool;
}

void DriveComponent(std::string_view utf8, const uint8_t* data, size_t size) {
  engine::World& world = TheWorld();
  pool::SpawnPool& p = ThePool();
  auto& o = engine::SceneObject::CreateWithRect("Chat");
  o.rectTransform()->SetSizeDelta({200, 120});
  o.AddComponent<Tolvane::TextAdaption>();
  auto& rt = o.AddComponent<Tolvane::RichText>();
  rt.fontSize = 20;
  rt.iconPool = engine::Ref<pool::SpawnPool>(&p);
  if (size > 0 && (data[0] & 1)) rt.verticalOverflow = engine::VerticalWrapMode::Overflow;
  int clicks = 0;
  rt.clickHandler = [&clicks](const std::optional<std::string>&, const std::optional<std::string>&) { ++clicks; };
  rt.onClickedDelegate = [&clicks] { ++clicks; };
  rt.SetText(std::string(utf8));
  world.Step(1.0f / 30);
  world.Step(1.0f / 30);
  for (const auto& icon : rt.icons()) Check(!icon.trans || icon.trans->transform().parent() == &o.transform());
  for (const auto& e : rt.iconEvents()) rt.ClickAtLocal({e.rect.x, e.rect.y});
  for (const auto& e : rt.underlineEvents()) rt.ClickAtLocal({e.rect.x + e.rect.width * 0.5f, e.rect.y + e.rect.height * 0.5f});
  const float x = size > 1 ? static_cast<float>(data[1]) - 128 : 0, y = size > 2 ? static_cast<float>(data[2]) - 128 : 0;
  rt.OnPointerClick({x, y}, nullptr);
  Check(clicks >= 1);  // every click calls something: a handler or the general delegate
  rt.SetText(std::string(utf8));
  Check(!rt.verticesDirty() || utf8.empty());  // the same text again does nothing
  engine::DestroyNow(o);
  for (const char* name : {"FaceImage", "coin", "b"}) Check(p.spawnedCount(name) == 0);
  world.Step(1.0f / 30);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u32string text = engine::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  // The sizer sees the raw text first: it only inserts line breaks and swaps blanks.
  const Tolvane::AdaptionResult sized = Tolvane::MeasureText(text, 20, 230, 200, 1);
  Check(sized.text.size() >= text.size() && (sized.text.size() - text.size()) % 2 == 0);
  Check(!sized.lines.empty() && sized.totalHeight >= 0);
  std::vector<Tolvane::IconInfo> icons;
  std::vector<Tolvane::RichTextEvent> iconEvents;
  const std::u32string parsed = Tolvane::ParseIcons(text, 32, icons, iconEvents);
  Check(icons.size() == iconEvents.size());
  for (const auto& icon : icons) Check(icon.vert >= 0 && static_cast<size_t>(icon.vert) / 4 < parsed.size());
  Tolvane::TextInterpreter interpreter;
  interpreter.Parse(parsed);
  for (const auto& tag : interpreter.close)
    Check(tag->start >= 0 && tag->start <= tag->end && static_cast<size_t>(tag->end) < parsed.size());

  engine::TextGenerator generator;
  engine::TextGenerationSettings settings;
  settings.fontSize = 20;
  settings.generationExtents = {200, 120};
  generator.Populate(std::u32string_view(parsed), settings);
  Check(generator.verts().size() % 4 == 0 && generator.verts().size() <= 4 * parsed.size());
  auto verts = generator.verts();
  Tolvane::UpdateIcons(verts, 1, icons, iconEvents);
  std::vector<Tolvane::UnderlineInfo> bars;
  std::vector<Tolvane::RichTextEvent> barEvents;
  Tolvane::EffectContext context;
  context.fontSize = 20;
  Tolvane::ApplyTags(verts, interpreter.close, context, bars, barEvents);
  Check(verts.size() <= generator.verts().size() + static_cast<size_t>(Tolvane::kMaxEffectWork));
  DriveComponent(std::string_view(reinterpret_cast<const char*>(data), size), data, size);
  return 0;
}
