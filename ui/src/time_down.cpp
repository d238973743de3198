/*
 * Runs real-time countdowns and shows them on texts, images and sliders. A component's SetCD
 * stores what its display needs and calls StartTimeDown, which draws the first state before it
 * returns, so formats and words have to be set ahead of that call. After that OnStep feeds frame
 * time to Tick, which moves the value from its start to its end and calls the component's
 * OnUpdateUI. The optional OnFree and OnEnd callbacks fire from Tick, on the way and at the end.
 */
#include "ui/time_down.h"

#include <algorithm>
#include <cmath>

#include "core/date_format_helper.h"
#include "core/helper_format.h"
#include "core/logger.h"
#include "engine/format.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/time_span_format.h"
#include "engine/world.h"
#include "platform_tween/tween.h"

// With cdMs below 1 the end state is drawn at once and OnEnd is not called. Otherwise the first
// Tick runs inside this call, so OnFree can already fire here when freeTime covers the whole
// countdown.
void TimeDownBase::StartTimeDown(int64_t cdMs, float from, float to, int32_t freeTime) {
  from_ = from;
  to_ = to;
  preTime_ = 0;
  totalTime_ = static_cast<float>(static_cast<double>(cdMs) / 1000.0);
  needFreeAct_ = freeTime >= 1;
  // Counted from the start: 60 s with a freeTime of 10 gives 50, so OnFree fires on the first
  // refresh from 50 s on while the countdown still runs.
  if (needFreeAct_) freeTotleTime_ = totalTime_ - static_cast<float>(freeTime);
  beginTime_ = engine::World::Current().time().realTime();
  if (cdMs < 1) {
    value_ = to;
    isStop_ = true;
    OnUpdateUI();
    return;
  }
  isStop_ = false;
  // Passes the refreshSecondCount gate, so Tick(0) draws now instead of an interval later.
  preTime_ = 99999;
  Tick(0);
}

// frameTime only paces the redraws; the value comes from the real-time clock, so uneven frames add
// no drift. Going from 10,000 to 0 over 10 s, 2.5 s gives t = 0.25 and a value of 7,500.
void TimeDownBase::Tick(float frameTime) {
  if (isStop_) return;
  if (preTime_ < static_cast<float>(refreshSecondCount)) {
    preTime_ += frameTime;
    return;
  }
  preTime_ = 0;
  const double elapsed = engine::World::Current().time().realTime() - beginTime_;
  // A late refresh lands on to_ itself instead of overshooting. The division below never meets a
  // zero total, since StartTimeDown stops anything under 1 ms.
  if (elapsed >= totalTime_) {
    isStop_ = true;
    value_ = to_;
  } else {
    const float t = static_cast<float>(elapsed / totalTime_);
    value_ = from_ + (to_ - from_) * t;
    if (needFreeAct_ && elapsed >= freeTotleTime_) {
      // Cleared before the call, so a callback that starts a new countdown keeps that countdown's
      // own setting.
      needFreeAct_ = false;
      if (OnFree) OnFree();
    }
  }
  OnUpdateUI();
  // Comes last, so OnEnd finds the final value already shown and can start a new countdown without
  // being drawn over.
  if (isStop_ && OnEnd) OnEnd();
}

void TimeDownBase::OnStep() { Tick(engine::World::Current().time().frameTime()); }

// For displays whose value is the milliseconds left. The limits come before the cast because
// casting a float outside the int64_t range, which ends near 9.22e18, is undefined; NaN and
// infinity count as 0.
int64_t TimeDownBase::RemainingMs() const {
  if (!std::isfinite(value_) || value_ <= 0) return 0;
  if (value_ >= 9.2e18f) return INT64_MAX;
  return static_cast<int64_t>(value_);
}

void TimeDownLabel::OnCreated() {
  if (!txt) txt = engine::Ref<engine::Text>(owner().GetComponent<engine::Text>());
}

void TimeDownLabel::SetCD(int64_t cdMs, const std::string& format, int32_t freeTime) {
  _format = format;
  StartTimeDown(cdMs, static_cast<float>(cdMs), 0, freeTime);
}

// The words to flash are kept as the scene object's name, which OnUpdateUI reads back, so this
// renames the object.
void TimeDownLabel::SetNameInterval(const std::string& name) {
  needInterval = true;
  owner().SetName(name);
}

void TimeDownLabel::OnUpdateUI() {
  engine::Text* t = txt.get();
  if (!t) return;
  const int64_t ms = RemainingMs();
  t->text = isCustomFormat ? engine::FormatTimeSpan(_format, ms) : ::DateFormatHelper::FormatTime(ms);
  // Alternates by the parity of the seconds left: 61,000 ms is second 1 and shows the time, 60,000
  // ms is second 0 and shows the name, as does the end at 0.
  if (needInterval && (ms / 1000 % 60) % 2 == 0) t->text = owner().name();
}

void TimeDownLabel::Describe(engine::TypeBuilder<TimeDownLabel>& t) {
  t.Field("txt", &TimeDownLabel::txt)
      .Field("_format", &TimeDownLabel::_format)
      .Field("needInterval", &TimeDownLabel::needInterval)
      .Field("isCustomFormat", &TimeDownLabel::isCustomFormat);
}

engine::Image* TimeDownFillAmount::ImgBar() {
  if (!imgBar) imgBar = engine::Ref<engine::Image>(owner().GetComponent<engine::Image>());
  return imgBar.get();
}

void TimeDownFillAmount::SetCD(int64_t totalTimeMs, float from, float to) {
  StartTimeDown(totalTimeMs, from, to, 0);
  OnUpdateUI();
}

void TimeDownFillAmount::OnUpdateUI() {
  if (engine::Image* img = ImgBar()) img->SetFillAmount(Value());
}

void TimeDownProgressImage::OnCreated() {
  if (!image) image = engine::Ref<engine::Image>(owner().GetComponent<engine::Image>());
}

void TimeDownProgressImage::SetCD(int64_t totalTimeMs, float from, float to) { StartTimeDown(totalTimeMs, from, to, 0); }

void TimeDownProgressImage::OnUpdateUI() {
  engine::Image* img = image.get();
  if (!img) return;
  // A filled image shows progress by its fill; the others by their right anchor.
  if (img->imageType == engine::Image::Type::Filled) {
    img->SetFillAmount(Value());
  } else if (auto* rt = img->rectTransform()) {
    engine::Vector2 a = rt->anchorMax();
    a.x = Value();
    rt->SetAnchorMax(a);
  }
}

void NumDownLabel::OnCreated() {
  if (!txt) txt = engine::Ref<engine::Text>(owner().GetComponent<engine::Text>());
}

// Turns a speed into a duration: from 100 to a stopValue of 0 at 20 per second takes 5 s, or 5,000
// ms. A speed of 0 or less, or a stopValue above the start, gives 0 ms and shows stopValue at
// once.
void NumDownLabel::SetCD(float value, float speedS, const std::string& format, float stopValue) {
  _format = format;
  const double seconds = speedS > 0 ? (static_cast<double>(value) - stopValue) / speedS : 0.0;
  const double ms = seconds * 1000.0;
  const int64_t cdMs = !std::isfinite(ms) || ms <= 0 ? 0 : ms >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(ms);
  StartTimeDown(cdMs, value, stopValue, 0);
}

void NumDownLabel::SetCD(int64_t cdMs, float from, float to, const std::string& format) {
  _format = format;
  StartTimeDown(cdMs, from, to, 0);
}

void NumDownLabel::OnUpdateUI() {
  // _format is just the part after the colon: F1 becomes {0:F1}.
  if (engine::Text* t = txt.get())
    t->text = engine::FormatComposite(_format.empty() ? "{0}" : "{0:" + _format + "}",
                                      {engine::Value(static_cast<double>(Value()))});
}

namespace {
// The core's formatter of hours, minutes and seconds takes 32-bit milliseconds; a longer time
// shows its most, not a wrapped-around negative one.
int32_t Ms32(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX)); }
bool EvenSecond(int64_t ms) { return (ms / 1000 % 60) % 2 == 0; }
}  // namespace

void TimeDownLabel2::OnCreated() {
  if (!txt) txt = engine::Ref<engine::Text>(owner().GetComponent<engine::Text>());
}

void TimeDownLabel2::SetCD(int64_t cdMs, const std::string& format, int32_t freeTime) {
  _format = format;
  StartTimeDown(cdMs, static_cast<float>(cdMs), 0, freeTime);
}

void TimeDownLabel2::SetNameInterval(const std::string& name) {
  needInterval = true;
  owner().SetName(name);
}

void TimeDownLabel2::OnUpdateUI() {
  engine::Text* t = txt.get();
  if (!t) return;
  const int64_t ms = RemainingMs();
  // The time is formatted first, by TimeFormatFunc when one is set; _format then wraps that
  // result, so here it is a frame around the time and not a time pattern.
  std::string shown = TimeFormatFunc ? TimeFormatFunc(ms) : ::DateFormatHelper::FormatTime(ms);
  if (!_format.empty()) shown = ::Helper::SafeFormat(_format, shown);
  t->text = std::move(shown);
  if (needInterval && EvenSecond(ms)) t->text = owner().name();
}

void TimeDownLabel2::Describe(engine::TypeBuilder<TimeDownLabel2>& t) {
  t.Field("txt", &TimeDownLabel2::txt).Field("_format", &TimeDownLabel2::_format).Field("needInterval", &TimeDownLabel2::needInterval);
}

void TimeDownDesLabel::OnCreated() {
  if (!txt) txt = engine::Ref<engine::Text>(owner().GetComponent<engine::Text>());
}

void TimeDownDesLabel::SetCD(const std::string& name, int64_t cdMs, int32_t freeTime, bool show_day) {
  nameWords = name;
  showDay = show_day;
  StartTimeDown(cdMs, static_cast<float>(cdMs), 0, freeTime);
}

void TimeDownDesLabel::OnUpdateUI() {
  engine::Text* t = txt.get();
  if (!t) return;
  const int64_t ms = RemainingMs();
  // The day form takes the full 64-bit time. The other goes through Ms32, which caps 30 days
  // (2,592,000,000 ms) at 2,147,483,647 ms, a little over 596 hours.
  t->text = showDay ? nameWords + " " + ::DateFormatHelper::FormatTime(ms)
                    : nameWords + ::DateFormatHelper::FormatTimeHMS(Ms32(ms));
}

void TimeDownDesLabel::Describe(engine::TypeBuilder<TimeDownDesLabel>& t) {
  t.Field("txt", &TimeDownDesLabel::txt).Field("nameWords", &TimeDownDesLabel::nameWords).Field("showDay", &TimeDownDesLabel::showDay);
}

void TimeDownStatusLabel::OnCreated() {
  if (!txt) txt = engine::Ref<engine::Text>(owner().GetComponent<engine::Text>());
  if (!status) Tolvane::Logger::LogError("txt_status is null");
}

void TimeDownStatusLabel::SetCD(engine::CanvasGroup* group, const std::string& name, const std::string& statusText,
                                int64_t cdMs, int32_t freeTime) {
  canvasGroup = engine::Ref<engine::CanvasGroup>(group);
  nameWords = name;
  statusWords = statusText;
  StartTimeDown(cdMs, static_cast<float>(cdMs), 0, freeTime);
}

void TimeDownStatusLabel::OnUpdateUI() {
  const int64_t ms = RemainingMs();
  // Flips on each refresh whose whole seconds left divide by INTERVALTIME: with an interval of 5,
  // at 10 s but not at 9 s. INTERVALTIME must not truncate to 0, or the remainder is undefined.
  if ((ms / 1000) % static_cast<int64_t>(INTERVALTIME) == 0) {
    isStatus = !isStatus;
    PlayFade(0);
  }
  engine::Text* t = txt.get();
  engine::Text* s = status.get();
  if (isStatus) {
    if (s) s->text = statusWords;
    if (t) t->text = ::DateFormatHelper::FormatTime(ms);
  } else {
    if (s) s->text = nameWords;
    if (t) t->text.clear();
  }
}

void TimeDownStatusLabel::CancelFade() {
  if (ltDescr_ == 0) return;
  tween::TweenRunner::Of(engine::World::Current()).Cancel(ltDescr_);
  ltDescr_ = 0;
}

void TimeDownStatusLabel::PlayFade(float delayTime) {
  // The old tween goes first, or two fades would write the same alpha in turn.
  CancelFade();
  engine::CanvasGroup* group = canvasGroup.get();
  if (!group) return;
  group->alpha = 0;
  auto& runner = tween::TweenRunner::Of(engine::World::Current());
  // The fade waits out the delay, then runs half a second; a later fade cancels it.
  engine::Ref<engine::CanvasGroup> target(group);
  engine::Ref<engine::Text> statusRef = status;
  auto& tw = runner.Value(0, 1, 0.5f).SetDelay(delayTime).SetOnUpdate([target, statusRef](float a) {
    if (auto* g = target.get(); g && statusRef) g->alpha = a;
  });
  const int id = tw.id();
  // The reference covers a component destroyed before the fade ends; the id check keeps an old
  // fade from clearing the id of a newer one.
  tw.SetOnComplete([this, id, self = engine::Ref<TimeDownStatusLabel>(this)] {
    if (self && ltDescr_ == id) ltDescr_ = 0;
  });
  ltDescr_ = id;
}

void TimeDownStatusLabel::OnDestroyed() { CancelFade(); }

void TimeDownStatusLabel::Describe(engine::TypeBuilder<TimeDownStatusLabel>& t) {
  t.Field("txt", &TimeDownStatusLabel::txt)
      .Field("status", &TimeDownStatusLabel::status)
      .Field("canvasGroup", &TimeDownStatusLabel::canvasGroup);
}

void TimeDownSlider::OnCreated() {
  if (!slider) slider = engine::Ref<engine::Slider>(owner().GetComponent<engine::Slider>());
}

void TimeDownSlider::SetCD(int64_t totalTimeMs, float from, float to) { StartTimeDown(totalTimeMs, from, to, 0); }

void TimeDownSlider::OnUpdateUI() {
  if (engine::Slider* s = slider.get()) s->SetValue(Value());
}

void TimeDownSlider::Describe(engine::TypeBuilder<TimeDownSlider>& t) { t.Field("slider", &TimeDownSlider::slider); }

void RegisterTimeDownTypes(engine::TypeRegistry& registry) {
  registry.Add<TimeDownLabel>();
  registry.Add<TimeDownFillAmount>();
  registry.Add<TimeDownProgressImage>();
  registry.Add<NumDownLabel>();
  registry.Add<TimeDownLabel2>();
  registry.Add<TimeDownDesLabel>();
  registry.Add<TimeDownStatusLabel>();
  registry.Add<TimeDownSlider>();
}
