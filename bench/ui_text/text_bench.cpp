// Chat text: a 2,000-character message with 20 icons and 10 effect ranges parsed, laid out and
// its tags collected for sizing with the hand-written scanners, against std::regex running the
// same patterns (the layout and effects are the same work on both sides); a 200-character
// outlined label against the same label plain; the blocked-word filter's automaton against a
// naive scan over 20,000 entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/mesh_modifiers.h"
#include "engine/text_generator.h"
#include "ui/rich_text_markup.h"
#include "ui/shielded_word_data.h"
#include "ui/text_adaption.h"
#include "ui_testing/naive_word_filter.h"

namespace {

using namespace Tolvane;

// Pieces come in groups of five: words, icon, words, range, words. The limits of 20 icons and 10
// ranges are upper bounds, after which the slot gets plain words, and the length may end the loop
// before they are reached. Length is tested before a piece is added, so the text ends on a whole
// piece and can run slightly past 2,000.
std::string Message() {
  std::string s;
  int icons = 0, ranges = 0;
  for (int i = 0; s.size() < 2000; ++i) {
    if (i % 5 == 1 && icons < 20) s += "<icon name=g" + std::to_string(icons++) + " type=coin event=open args=7/>";
    else if (i % 5 == 3 && ranges < 10)
      s += std::string("<material=") + (ranges++ % 2 ? "underline event=go" : "outline c=#000000 x=1 y=1") + ">range</material>";
    else s += "words and more words ";
  }
  return s;
}

// Lines wrap at 400 units, while the huge height and the overflow mode keep lines from being
// dropped for lack of room.
engine::TextGenerationSettings Settings() {
  engine::TextGenerationSettings s;
  s.fontSize = 20;
  s.generationExtents = {400, 100000};
  s.verticalOverflow = engine::VerticalWrapMode::Overflow;
  return s;
}

// Layout and effects: the part both sides share. The vertex list is kept across runs, as the
// rich text keeps its own.
size_t LayOut(const std::u32string& parsed, std::vector<IconInfo>& icons, std::vector<RichTextEvent>& events,
              const std::vector<std::unique_ptr<Tag>>& tags, engine::TextGenerator& g, std::vector<engine::UiVertex>& verts) {
  g.Populate(std::u32string_view(parsed), Settings());
  // The steps below change the vertices, so they work on a copy.
  verts.assign(g.verts().begin(), g.verts().end());
  // Icons come before the effects because icon.vert counts four vertices per character of the
  // plain layout, and an effect that adds vertices would shift those indexes.
  UpdateIcons(verts, 1, icons, events);
  std::vector<UnderlineInfo> bars;
  std::vector<RichTextEvent> barEvents;
  EffectContext cx;
  cx.fontSize = 20;
  ApplyTags(verts, tags, cx, bars, barEvents);
  // The sum gives the callers one value that depends on the result, which they hand to
  // DoNotOptimize.
  return verts.size() + bars.size();
}

void BM_ChatScanners(benchmark::State& state) {
  const std::u32string text = engine::DecodeUtf8(Message());
  engine::TextGenerator g;
  std::vector<engine::UiVertex> verts;
  for (auto _ : state) {
    std::vector<IconInfo> icons;
    std::vector<RichTextEvent> events;
    const std::u32string parsed = ParseIcons(text, 32, icons, events);
    TextInterpreter ti;
    ti.Parse(parsed);
    std::vector<CharInfo> tagList;
    // Tags are collected from the original text, since ParseIcons has already replaced the icon
    // tags in parsed. The regex side does the same.
    TextAdaptionIns::TagChar(tagList, text);
    benchmark::DoNotOptimize(LayOut(parsed, icons, events, ti.close, g, verts) + tagList.size());
  }
}
BENCHMARK(BM_ChatScanners)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The same patterns through std::regex (UTF-32 text has no std::regex traits; the message is
// ASCII, so the byte text is the same text).
struct Patterns {
  // Group 1 is the name and group 2 the remaining attributes, which the item pattern then splits
  // into key and value pairs.
  std::regex icon{R"(<icon name=([^>\s]+)([^>]*)/>)"};
  std::regex item{R"((\w+)=([^\s]+))"};
  std::regex tag{R"(</*material[^>]*>)"};
  std::regex open{R"(<material=([^>\s]+)([^>]*)>)"};
  std::regex size{R"(size=([^>\s]+)([^>]*))"};
  std::regex width{R"(width=([^>\s]+)([^>]*))"};
  std::regex height{R"(height=([^>\s]+)([^>]*))"};
  std::regex materials{R"(\<material=[^>]+\>)"};
  std::regex material{R"(</material>)"};
  std::regex colors{R"(\<color=[^>]+\>)"};
  std::regex color{R"(</color>)"};
};

void BM_ChatRegex(benchmark::State& state) {
  const std::string text = Message();
  // Compiled once outside the loop, so the timing covers matching but not the building of the
  // expressions.
  const Patterns re;
  engine::TextGenerator g;
  std::vector<engine::UiVertex> verts;
  for (auto _ : state) {
    // Icons.
    std::vector<IconInfo> icons;
    std::vector<RichTextEvent> events;
    std::string parsed;
    const std::string placeholder = IconPlaceholder(32);
    size_t last = 0;
    // The running difference between the length of the rewritten text and the source, negative
    // when placeholders are shorter than the tags they replace.
    int64_t growth = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re.icon); it != std::sregex_iterator(); ++it) {
      const auto& m = *it;
      IconInfo icon;
      icon.name = m[1].str();
      const std::string attrs = m[2].str();
      for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), re.item); a != std::sregex_iterator(); ++a) {
        if ((*a)[1] == "type") icon.type = (*a)[2].str();
        else if ((*a)[1] == "event") icon.e = (*a)[2].str();
        else if ((*a)[1] == "args") icon.args = (*a)[2].str();
      }
      icon.size = {32, 32};
      // Source position plus growth is the position in the rewritten text, times four vertices per
      // character. The first icon sits at 21, giving 84. Its tag is 43 characters long, so with a
      // placeholder of P characters the second icon, at 179 in the source, gets 4 * (179 + P -
      // 43).
      icon.vert = static_cast<int32_t>(4 * (static_cast<int64_t>(m.position(0)) + growth));
      growth += static_cast<int64_t>(placeholder.size()) - m.length(0);
      // Must come before the move below, which empties the icon's strings.
      events.push_back({{}, icon.e, icon.args});
      icons.push_back(std::move(icon));
      parsed.append(text, last, static_cast<size_t>(m.position(0)) - last);
      parsed += placeholder;
      last = static_cast<size_t>(m.position(0) + m.length(0));
    }
    // Adds the text after the last icon, or the whole message when there was none.
    parsed.append(text, last);
    // Effect ranges.
    std::vector<std::unique_ptr<Tag>> tags;
    // A stack of opening tags, each with the position just after it. A closing tag pairs with the
    // latest opening one, so nested ranges close from the inside out and are added to tags in that
    // order.
    std::vector<std::pair<std::string, int32_t>> open;
    for (auto it = std::sregex_iterator(parsed.begin(), parsed.end(), re.tag); it != std::sregex_iterator(); ++it) {
      const auto& m = *it;
      if (m.str() != "</material>") {
        open.push_back({m.str(), static_cast<int32_t>(m.position(0) + m.length(0))});
        continue;
      }
      if (open.empty()) continue;
      // Copies the entry, so str and start stay valid after the pop.
      auto [str, start] = open.back();
      open.pop_back();
      // The end is inclusive. For an outline tag of 36 characters at position p around "range",
      // start is p + 36, the closing tag is at p + 41 and end is p + 40. An empty range would give
      // an end before its start and is skipped below.
      const int32_t end = static_cast<int32_t>(m.position(0)) - 1;
      std::smatch om;
      if (end < start || !std::regex_search(str, om, re.open)) continue;
      const std::string kind = om[1].str();
      std::unique_ptr<Tag> t;
      if (kind == "shadow") t = std::make_unique<Shadow>();
      else if (kind == "outline") t = std::make_unique<Outline>();
      else if (kind == "gradient") t = std::make_unique<GradientL>();
      else if (kind == "underline") t = std::make_unique<Underline>();
      else continue;
      t->start = start;
      t->end = end;
      const std::string attrs = om[2].str();
      for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), re.item); a != std::sregex_iterator(); ++a)
        t->SetValue((*a)[1].str(), (*a)[2].str());
      tags.push_back(std::move(t));
    }
    // The sizer's tag collection.
    size_t found = 0;
    // One pass over the original text for each pattern, with every match adding one to found.
    for (const std::regex* r : {&re.icon, &re.materials, &re.material, &re.colors, &re.color})
      for (auto it = std::sregex_iterator(text.begin(), text.end(), *r); it != std::sregex_iterator(); ++it) {
        ++found;
        if (r == &re.icon) {
          const std::string attrs = (*it)[2].str();
          std::smatch sm;
          // Adds one more when the icon has a size, or both a width and a height. The message's
          // icons have none of these, so the size and width searches fail, the height search is
          // never run, and nothing is added.
          found += std::regex_search(attrs, sm, re.size) || (std::regex_search(attrs, sm, re.width) && std::regex_search(attrs, sm, re.height));
        }
      }
    const std::u32string parsed32 = engine::DecodeUtf8(parsed);
    benchmark::DoNotOptimize(LayOut(parsed32, icons, events, tags, g, verts) + found);
  }
}
BENCHMARK(BM_ChatRegex)->Unit(benchmark::kMicrosecond)->Repetitions(5);
// The scanners may take at most a fifth of the regex time: 100 µs against 500 µs just passes.
GC_BENCH_RATIO(BM_ChatScanners, BM_ChatRegex, "<=", 0.2);

// A 200-character label, outlined and plain.
std::string Label() {
  std::string s;
  while (s.size() < 200) s += "Castle level 12 ";
  // The phrase has 16 characters, so the loop stops at 13 copies, 208 characters, and the cut
  // leaves exactly 200.
  return s.substr(0, 200);
}

void BM_OutlinedLabel(benchmark::State& state) {
  const std::u32string text = engine::DecodeUtf8(Label());
  engine::TextGenerator g;
  engine::Outline outline;
  std::vector<engine::UiVertex> verts;
  for (auto _ : state) {
    g.Populate(std::u32string_view(text), Settings());
    // Copied afresh each time because Modify changes the vector in place; without this, each
    // iteration would outline the previous one's output.
    verts = g.verts();
    outline.Modify(verts);
    benchmark::DoNotOptimize(verts.data());
  }
}
BENCHMARK(BM_OutlinedLabel)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_PlainLabel(benchmark::State& state) {
  const std::u32string text = engine::DecodeUtf8(Label());
  engine::TextGenerator g;
  std::vector<engine::UiVertex> verts;
  for (auto _ : state) {
    g.Populate(std::u32string_view(text), Settings());
    verts = g.verts();
    benchmark::DoNotOptimize(verts.data());
  }
}
BENCHMARK(BM_PlainLabel)->Unit(benchmark::kMicrosecond)->Repetitions(5);
GC_BENCH_RATIO(BM_OutlinedLabel, BM_PlainLabel, "<=", 6);

// 20,000 entries of 3 to 8 letters; texts of the given length with no entry in them (args 0)
// or with one every 50 characters (args 1).
struct Words {
  // The same words in two forms: a vector for the naive scan and one newline-separated string for
  // the filter. Duplicates are possible and are kept in both.
  std::vector<std::string> entries;
  std::string list;
  ShieldedWordData filter;
  Words() {
    // A fixed seed with plain remainders instead of a library distribution gives the same words on
    // every run and every standard library.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
      std::string w;
      const int n = 3 + static_cast<int>(rng() % 6);
      for (int k = 0; k < n; ++k) w += static_cast<char>('a' + rng() % 26);
      entries.push_back(w);
      list += w + "\n";
    }
    filter.Check(list);
  }
  std::string Text(size_t length, bool hits) const {
    std::mt19937 rng(11);
    std::string t;
    while (t.size() < length) {
      // An entry goes in when the length is 0 to 4 past a multiple of 50. Filler moves on by 3, so
      // it can't jump over that window, and an entry plus filler adds at least 6, so no window
      // gets two.
      if (hits && t.size() % 50 < 5) t += entries[rng() % entries.size()];
      t += hits ? "AB " : "0123456789 ";  // digits and capitals are in no entry
    }
    // Cuts the overshoot, which may shorten the last piece.
    t.resize(length);
    return t;
  }
};

// Built on the first call and shared by both filter benchmarks. They call it before their timed
// loops, so the setup is not measured.
const Words& TheWords() {
  static const Words w;
  return w;
}

using Tolvane::reference::NaiveReplace;

void BM_FilterAutomaton(benchmark::State& state) {
  const Words& w = TheWords();
  const std::string text = w.Text(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  // The results must be the same before the speed means anything.
  if (w.filter.Replace(text) != NaiveReplace(w.entries, text)) {
    // SkipWithError only marks the run as failed and does not leave the function, hence the
    // return.
    state.SkipWithError("the automaton and the reference differ");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(w.filter.Replace(text));
}
BENCHMARK(BM_FilterAutomaton)->ArgsProduct({{100, 1000, 10000}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_FilterNaive(benchmark::State& state) {
  const Words& w = TheWords();
  const std::string text = w.Text(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(NaiveReplace(w.entries, text));
}
// The same six pairs of length and hit flag as the automaton, with texts from the same seed, so
// each case has its counterpart.
BENCHMARK(BM_FilterNaive)->ArgsProduct({{100, 1000, 10000}, {0, 1}})->Unit(benchmark::kMicrosecond);
GC_BENCH_RATIO(BM_FilterAutomaton, BM_FilterNaive, "<=", 0.1);

}  // namespace
