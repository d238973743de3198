/*
 * Records which battle messages arrive and keeps the final statistics. The constructor registers
 * two mediators with a named facade and makes the log current; the mediators hold no pointer to it
 * but look it up through Current, and do nothing when none is set. Clear empties the record
 * between battles, while the facade and the scope last as long as the log.
 */
#include "battle_view/notice_log.h"

#include <algorithm>

#include "core/current.h"
#include "core/mvc/facade.h"
#include "core/mvc/mediator.h"
#include "engine/console.h"

namespace battle_view {

namespace {

const std::string kFacade = "BattleFacade";

class NoticeMediator final : public Mevric::Patterns::Mediator {
 public:
  // Only the names listed here are meant to reach HandleNotification, so a further message to be
  // logged has to be added to this list.
  NoticeMediator() { m_Notifications = {"RefreshPlunderNum", "BattleOver"}; }
  void HandleNotification(const Mevric::INotificationPtr& n) override {
    if (auto* log = Tolvane::Current<BattleNoticeLog>::Get()) log->notices.push_back(n->Name());
  }
};

class VictoryInfoMediator final : public Mevric::Patterns::Mediator {
 public:
  void OnReady(const engine::Value& param) override {
    if (auto* log = Tolvane::Current<BattleNoticeLog>::Get()) {
      // Recorded before the payload is examined, so the opening counts even without statistics;
      // resultOpened searches for this exact string.
      log->notices.push_back("VictoryInfoMediator");
      // Shares ownership, so the statistics stay readable after the sender has dropped them. A
      // null result skips the console line.
      log->statistics = param.PayloadShared<Quarrin::Statistics>();
      if (log->statistics) {
        engine::Console::Current().Write(
            engine::Channel::Plain, "[VictoryInfoMediator] " + std::string(Quarrin::EnumName(log->statistics->result)) +
                                        " after " + std::to_string(log->statistics->frameCount) + " frames, " +
                                        std::to_string(log->statistics->attackerDieNum) + " attackers and " +
                                        std::to_string(log->statistics->defenderDieNum) + " defenders fallen");
      }
    }
  }
};

}  // namespace

BattleNoticeLog::BattleNoticeLog() {
  m_facade = std::make_shared<Mevric::Patterns::Facade>();
  m_facade->Init(kFacade);
  m_facade->RegisterMediator("BattleNotices", std::make_shared<NoticeMediator>());
  m_facade->BindMediator("VictoryInfoMediator",
                         Mevric::Type::Of<VictoryInfoMediator>("Quarrin.VictoryInfoMediator"));
  m_scope = std::make_unique<Tolvane::CurrentScope<BattleNoticeLog>>(*this);
}

BattleNoticeLog::~BattleNoticeLog() {
  // The core is registered under a name, so it is removed by that same name; the check covers one
  // that has already been removed.
  if (Mevric::Patterns::Facade::HasCore(kFacade)) Mevric::Patterns::Facade::RemoveCore(kFacade);
}

void BattleNoticeLog::Clear() {
  notices.clear();
  statistics.reset();
  // The log and the open mediator are cleared together, so the result view of one battle does not
  // linger into the next.
  if (m_facade->HasMediator("VictoryInfoMediator")) m_facade->RemoveMediator("VictoryInfoMediator");
}

bool BattleNoticeLog::resultOpened() const {
  return std::find(notices.begin(), notices.end(), "VictoryInfoMediator") != notices.end();
}

}  // namespace battle_view
