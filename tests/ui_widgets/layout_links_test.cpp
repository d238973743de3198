// Layout links, the double outline, the holders and the JPEG encoder.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "ui/layout_links.h"

namespace {

using engine::SceneObject;

// Adds no state of its own; the frames that Step runs come from WorldFixture.
class LayoutLinksTest : public engine::testing::WorldFixture {};

TEST_F(LayoutLinksTest, ContentSizeFollowsAShareOfTheParent) {
  auto& parent = SceneObject::CreateWithRect("parent");
  parent.rectTransform()->SetSizeDelta({400, 300});
  auto& child = SceneObject::CreateWithRect("child");
  child.transform().SetParent(&parent.transform(), false);
  auto& c = child.AddComponent<ContentSizeByParent>();
  c.SetScale(0.5f);
  // The child's size is read after a frame has run: half of 400 x 300 is 200 x 150.
  Step(1);
  EXPECT_EQ(child.rectTransform()->rect().size(), (engine::Vector2{200, 150}));
  parent.rectTransform()->SetSizeDelta({100, 100});
  // The resize and the new scale both fall before one Step, and the result must reflect both. Half
  // of the new parent would be 50 x 50, the whole of the old one 400 x 300.
  c.SetScale(1);  // also dirty
  Step(1);
  EXPECT_EQ(child.rectTransform()->rect().size(), (engine::Vector2{100, 100}));
}

TEST_F(LayoutLinksTest, SizeLinkTypes) {
  // One link type with the size and local scale the follower should end up with after Apply.
  struct Case {
    SizeLink::Type type;
    engine::Vector2 size, scale;
  };
  // The source is 100 x 50 with a width offset of 20, and the follower starts at 60 x 30. The
  // scale types leave the size alone and stretch instead, by 120 / 60 = 2 and 50 / 30; the size
  // types write 120 or 50 and leave the scale at 1.
  const Case cases[] = {
      {SizeLink::Type::WidthScale, {60, 30}, {2, 1}},  // (100 + 20) / 60
      {SizeLink::Type::Width, {120, 30}, {1, 1}},
      {SizeLink::Type::WidthAndHeight, {120, 50}, {1, 1}},
      {SizeLink::Type::WidthAndHeightScale, {60, 30}, {2, 50.0f / 30}},
      {SizeLink::Type::None, {60, 30}, {1, 1}},
  };
  for (const auto& c : cases) {
    auto& self = SceneObject::CreateWithRect("self");
    self.rectTransform()->SetSizeDelta({100, 50});
    auto& other = SceneObject::CreateWithRect("other");
    other.rectTransform()->SetSizeDelta({60, 30});
    auto& link = self.AddComponent<SizeLink>();
    link.offsetWidth = 20;
    link.linkType = c.type;
    // The link sits on the source and `other` is the rect that gets changed, so the checks below
    // read `other`.
    link.other = other.rectTransform();
    link.Apply();
    EXPECT_EQ(other.rectTransform()->rect().size(), c.size) << static_cast<int>(c.type);
    // A tolerance is needed because 50 / 30 has no exact float value.
    EXPECT_NEAR(other.transform().localScale().x, c.scale.x, 1e-6f) << static_cast<int>(c.type);
    EXPECT_NEAR(other.transform().localScale().y, c.scale.y, 1e-6f) << static_cast<int>(c.type);
  }
  // A zero-wide follower keeps its scale instead of becoming infinite.
  auto& self = SceneObject::CreateWithRect("self");
  auto& other = SceneObject::CreateWithRect("other");
  // WidthScale divides by the follower's width, which is zero here, so the scale has to stay at
  // its starting 1.
  other.rectTransform()->SetSizeDelta({0, 30});
  auto& link = self.AddComponent<SizeLink>();
  link.linkType = SizeLink::Type::WidthScale;
  link.other = other.rectTransform();
  link.Apply();
  EXPECT_EQ(other.transform().localScale().x, 1);
}

// Size changes alone set the links off: a parent's resize, the source's resize.
TEST_F(LayoutLinksTest, LinksFollowSizeChanges) {
  auto& parent = SceneObject::CreateWithRect("parent");
  parent.rectTransform()->SetSizeDelta({400, 300});
  auto& child = SceneObject::CreateWithRect("child");
  child.transform().SetParent(&parent.transform(), false);
  child.AddComponent<ContentSizeByParent>().SetScale(0.5f);
  Step(1);
  // SetScale is not called again, so 100 x 60 turning into 50 x 30 can come from the parent's
  // resize alone.
  parent.rectTransform()->SetSizeDelta({100, 60});
  Step(1);
  EXPECT_EQ(child.rectTransform()->rect().size(), (engine::Vector2{50, 30}));

  auto& self = SceneObject::CreateWithRect("self");
  self.rectTransform()->SetSizeDelta({100, 50});
  auto& other = SceneObject::CreateWithRect("other");
  auto& link = self.AddComponent<SizeLink>();
  // linkType keeps its default here, and the expected 150 x 74 shows that this default drives both
  // width and height.
  link.other = other.rectTransform();
  link.offsetHeight = 4;
  link.Apply();
  // No Step or Apply follows, so the link must react inside SetSizeDelta itself: 70 + 4 = 74.
  self.rectTransform()->SetSizeDelta({150, 70});
  EXPECT_EQ(other.rectTransform()->rect().size(), (engine::Vector2{150, 74}));

  // Two rects linked to each other, each one larger: the resizing ends, each told at most twice.
  auto& a = SceneObject::CreateWithRect("a");
  auto& b = SceneObject::CreateWithRect("b");
  auto& ab = a.AddComponent<SizeLink>();
  ab.other = b.rectTransform();
  ab.offsetWidth = 1;
  auto& ba = b.AddComponent<SizeLink>();
  ba.other = a.rectTransform();
  ba.offsetWidth = 1;
  // This resize starts the chain: b wants 11, a then wants 12, b wants 13, and no pair of widths
  // satisfies both links. The bounds leave room for a few rounds, while an unbounded chain would
  // fail or not return.
  a.rectTransform()->SetSizeDelta({10, 10});
  EXPECT_LE(a.rectTransform()->rect().width, 15);
  EXPECT_GE(a.rectTransform()->rect().width, 10);
  Step(1);
}

TEST_F(LayoutLinksTest, Outline2MakesNineCopiesInDrawOrder) {
  auto& o = SceneObject::CreateWithRect("label");
  auto& e = o.AddComponent<Pellon::UI::Outline2>();
  e.effectDistance = {1, -1};
  e.effectDistance2 = {3, -3};
  e.effectColor2 = {1, 0, 0, 1};
  std::vector<engine::UiVertex> v(6);
  // Distinct x values from 0 to 5 let a copied vertex be matched to its source.
  for (size_t i = 0; i < v.size(); ++i) v[i].position = {static_cast<float>(i), 0, 0};
  e.ModifyVertices(v);
  // Six vertices times nine copies. The assert stops the test here because the loops below index
  // up to 53.
  ASSERT_EQ(v.size(), 54u);
  // Expected offsets by copy: four at effectDistance2, four at effectDistance, then the unmoved
  // graphic. For copy 2, vertex 4 is v[16], expected at x = 4 - 3 = 1 and y = -3.
  const float dx[9] = {3, 3, -3, -3, 1, 1, -1, -1, 0};
  const float dy[9] = {-3, 3, -3, 3, -1, 1, -1, 1, 0};
  for (size_t copy = 0; copy < 9; ++copy)
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(v[copy * 6 + i].position.x, static_cast<float>(i) + dx[copy]) << copy;
      EXPECT_EQ(v[copy * 6 + i].position.y, dy[copy]) << copy;
    }
  EXPECT_EQ(v[0].color.r, 255) << "the outer ring first, in its own colour";
  EXPECT_EQ(v[53].color.a, 255) << "the graphic unchanged on top";
}

TEST_F(LayoutLinksTest, HoldersAndTheRoutineHost) {
  auto& o = SceneObject::Create("arr");
  auto& arr = o.AddComponent<ObjArray>();
  auto& a = SceneObject::Create("a");
  arr.objs = {&a, nullptr};
  // GetBaseOne counts from one, so 1 reads slot 0 and 0 falls before the start. Indexes outside
  // the list give null instead of failing.
  EXPECT_EQ(arr.GetBaseOne(1), &a);
  EXPECT_EQ(arr.Get(-1), nullptr);
  EXPECT_EQ(arr.Get(2), nullptr);
  EXPECT_EQ(arr.GetBaseOne(0), nullptr);
  // Slot 0 holds a SceneObject, and the typed Get does not go on to look up that object's
  // transform.
  EXPECT_EQ(arr.Get<engine::Transform>(0), nullptr) << "another type gives none";

  auto& host = SceneObject::Create("routines");
  RoutineUtil& r = RoutineUtil::Create(host);
  EXPECT_EQ(RoutineUtil::Instance(), &r);
  // A try block is used so that the message can be compared as well as the exception type.
  try {
    RoutineUtil::Create(host);
    FAIL() << "a second host is a programming error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "重复创建RoutineUtil");
  }
}

// `mgr` must stay the first member: libjpeg hands back a pointer to it, and the error handler
// casts that pointer to DecodeError to reach `jump`.
struct DecodeError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

TEST_F(LayoutLinksTest, JpegOfA4x4TextureDecodesTo4x4) {
  auto tex = engine::Texture2D::Create("t", 4, 4);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) tex->SetPixel(x, y, static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 60), 128, 255);
  std::vector<uint8_t> jpg = ImageUtil::EncodeToJpg(*tex);
  // Asserted before the next lines index into the vector. A JPEG stream begins with the bytes FF
  // D8.
  ASSERT_GT(jpg.size(), 4u);
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  jpeg_decompress_struct d{};
  DecodeError err{};
  // jpeg_std_error fills in the default handlers, so error_exit has to be replaced after this
  // call. `d.err` must be set before jpeg_create_decompress, which can already report an error.
  d.err = jpeg_std_error(&err.mgr);
  // The default error_exit ends the process; jumping back turns a decode error into a failed test.
  err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<DecodeError*>(c->err)->jump, 1); };
  // setjmp returns 0 on the first pass and 1 after the handler jumps, so it has to come before the
  // calls that can fail. Because `d` starts zeroed, destroying it works even if creation did not
  // finish.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&d);
    FAIL() << "libjpeg refused the bytes";
  }
  jpeg_create_decompress(&d);
  // libjpeg reads straight from this buffer, so `jpg` must stay alive and unchanged while
  // decoding.
  jpeg_mem_src(&d, jpg.data(), static_cast<unsigned long>(jpg.size()));
  // The header is enough to learn the dimensions; no pixel rows are decoded.
  ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
  EXPECT_EQ(d.image_width, 4u);
  EXPECT_EQ(d.image_height, 4u);
  jpeg_destroy_decompress(&d);

  auto empty = engine::Texture2D::Create("e", 0, 0);
  EXPECT_TRUE(ImageUtil::EncodeToJpg(*empty).empty());
}

}  // namespace

#include "engine/event_system.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"

namespace {

// Builds one popup on a canvas, plays scripted taps against it and counts how often it reports a
// close.
class BlankAreaTest : public engine::testing::WorldFixture {
 protected:
  // A popup of 200 x 200 in the middle of an overlay canvas filling the screen.
  Pellon::ClickBlankAreaBehaviour& Popup() {
    auto& canvas = SceneObject::CreateWithRect("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.rectTransform()->SetSizeDelta({1334, 750});
    // Centring the canvas on the screen puts the popup over x 567 to 767 and y 275 to 475, in the
    // same units as the tap positions.
    canvas.transform().SetPosition({667, 375, 0});
    canvas.AddComponent<engine::GraphicRayCaster>();
    auto& popup = SceneObject::CreateWithRect("Popup");
    // The popup stays inactive until its size, image and ray caster list are in place, so the
    // closer is first activated fully wired.
    popup.SetActive(false);
    popup.transform().SetParent(&canvas.transform(), false);
    popup.rectTransform()->SetSizeDelta({200, 200});
    popup.AddComponent<engine::Image>();
    auto& closer = popup.AddComponent<Pellon::ClickBlankAreaBehaviour>();
    closer.m_GraphicRayCasterList.emplace_back(canvas.GetComponent<engine::GraphicRayCaster>());
    popup.SetActive(true);
    closer.onClose().AddListener([this] { ++closes; });
    return closer;
  }
  // Presses at `down`, then moves and releases at `up` one frame later. Three steps cover both
  // frames and leave one for the effects.
  void Tap(engine::Vector2 down, engine::Vector2 up) {
    engine::testing::InputScript input(world());
    input.After(0).MouseDown(0, down).After(1).MouseMove(up).MouseUp(0);
    Step(3);
  }
  int closes = 0;
};

TEST_F(BlankAreaTest, OnlyAPressAndReleaseOnBlankAreaClose) {
  auto& closer = Popup();
  // The Ref turns false once the object is destroyed, so it can still be asked when `closer` no
  // longer refers to a live component.
  engine::Ref<SceneObject> popup(&closer.owner());
  const engine::Vector2 inside{667, 375}, outside{100, 100};
  // In these three gestures at least one end lies on the popup, and none of them may close it.
  Tap(inside, inside);
  Tap(outside, inside);
  Tap(inside, outside);
  EXPECT_EQ(closes, 0);
  closer.m_DisableWhenClose = false;
  Tap(outside, outside);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(popup) << "Destroy without disableWhenClose keeps the object";
  closer.m_DisableWhenClose = true;
  // The kept popup still listens, so a second blank tap raises onClose again, this time destroying
  // the object. `closer` must not be used after this.
  Tap(outside, outside);
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(popup);
}

TEST_F(BlankAreaTest, BlockOneFrameSkipsTheOpeningTap) {
  auto& closer = Popup();
  engine::testing::InputScript input(world());
  input.After(0).MouseDown(0, {100, 100}).After(1).MouseUp(0);
  // The flag is set before the first frame runs, so the scripted press already meets it. The same
  // blank gesture closes the popup in the test above.
  closer.blockOneFrame = true;  // set in the frame the popup opened
  Step(3);
  EXPECT_EQ(closes, 0);
}

}  // namespace
