/*
 * Gives compiled code fixed numbers for values that also travel as plain integers in data and
 * scripts. Nothing here runs or holds state; the constants and scoped enumerations are used by
 * name or through explicit casts. Because the numbers are the contract, a new entry needs an
 * unused value, and renumbering an old one changes what existing data means.
 */
#pragma once
// Physics and placement constants and the enumerations of stage objects, acts, triggers,
// stores, gifts, VIP attributes and races, shared with the scripts. Names are kept as the
// data and scripts spell them (Sliver, GiftStroe, Postion, RoleEqip, TrainBarback, ...).
#include <cstdint>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

class ConstDefine {
 public:
  ConstDefine() = default;

  static constexpr float gravity = 9.8f;
  // An absolute tolerance, useful only for small values: from 16 up, neighbouring floats are at
  // least 0.0000019 apart, so a difference test against it amounts to exact equality.
  static constexpr float epsilon = 0.000001f;
  // Where hidden objects are parked.
  static constexpr engine::Vector3 invisiblePos{100000, 100000, 100000};
  // Still a three-component vector, but z stays 0, so only x and y move the object away.
  static constexpr engine::Vector3 invisiblePos2D{100000, 100000, 0};
  // No grid cell.
  static constexpr engine::Vector2 invalidGPos{-1, -1};
  static constexpr int32_t reputationCount = 5;

  // The values have gaps, and a cast from an integer is not checked: 9 converts without error yet
  // matches no enumerator.
  enum class SceneID : int32_t { Maincity = 7, Login = 8, CreateRole = 12 };

  enum class RpgFuncType : int32_t {
    None = 0, Recruit = 1, Unlock = 2, Monster = 3, GodSpring = 4, Fortress = 5, Transfer = 6, GodStone = 7,
    ResourcePoint = 8, StrongHold = 9, AirWall = 10, Item = 11, Boss = 12, Points = 13, SummonBarrack = 14,
    Trigger = 15, Information = 16, Trap = 17
  };

  // Numbered independently of RpgFuncType: Recruit is 1 there, while 1 here is RpgOpenMagicBox, so
  // convert case by case and not with a cast.
  enum class PlayMusicType : int32_t {
    RpgOpenMagicBox = 1, RpgPlayerMove = 2, RpgGodStone = 3, RpgRecruit = 4, RpgUnLock = 5, RpgOpenGoldBox = 6
  };

  enum class TriggerLinkType : int32_t { RpgNpc = 1, MainCity = 2 };
  enum class RpgStateType : int32_t { None = 0, Die = 1, UnLock = 2, ResPointOccupy = 3 };
  enum class RpgActionCondition : int32_t { Unconditional = 0, Conditional = 1 };
  enum class RpgActionFuncType : int32_t { Dialogue = 1, Animation = 2 };
  // There is no zero entry, so a value-initialised variable matches none of the enumerators.
  enum class RpgObjectType : int32_t { Hero = 1, Army = 2, Build = 3, Boss = 4, ArmyIns = 5 };
  enum class RpgFuncActType : int32_t { None = 0, SelfFuncAct = 1, PreFuncAct = 2, LastFuncAct = 3 };
  enum class RpgActType : int32_t { Animator = 1, Bubble = 2, Dialogue = 3 };
  enum class RpgActTimeType : int32_t { None = 0, Forever = 1 };
  enum class TriggerType : int32_t { None = 0, Fog = 1 };

  enum class AcceConditionType : int32_t {
    None = 0, Build = 1, TrainBarback = 2, Cure = 3, RoleEqip = 4, Technology = 5, Bullet = 6, BulletRecovery = 7,
    LeagueScience = 8
  };

  enum class RpgPathfindType : int32_t { Object = 1, Postion = 2 };
  // type1 and type2 share 0.
  enum class RedPointTyoe : int32_t { type1 = 0, type2 = 0, type3 = 1, type4 = 2 };
  enum class ArmyTrainAttrType : int32_t { None = 0, TrainSpeed = 1, TrainLimit = 2, TrainCost = 3 };

  enum class GiftType : int32_t {
    None = 0, Exp = 1, Sliver = 2, Wood = 3, Food = 4, Iron = 5, Crystal = 6, DragCrystal = 7
  };

  // Zero is a real entry here, Close, so it cannot double as a "not set" mark.
  enum class VipAttrType : int32_t { Close = 0, Open = 1, EffectAddition = 2, CountAddition = 3, TimeAddition = 4 };

  // Values run from 0 to 32 without gaps, so a table indexed by them needs 33 slots. Their order
  // is no ranking: BattleSpeed4x (28) comes before BattleSpeed2x (30).
  enum class VipAttr : int32_t {
    None = 0, PowerBuyTime = 1, UnlockVipStore = 2, SkipBattle = 3, BuildFreetime = 4, LordEquipSpeed = 5,
    FoodOutput = 6, WoodOutput = 7, IronOutput = 8, SilverOutput = 9, FoodGatherSpeed = 10, WoodGatherSpeed = 11,
    IronGatherSpeed = 12, SilverGatherSpeed = 13, WallFixSkillCD = 14, VipSummonField = 15, DungeonCount = 16,
    OutsideArmyAttack = 17, OutsideArmyDefence = 18, OutsideArmyHP = 19, CollectingLoadIncrease = 20,
    GeneralMarchingSpeed = 21, OutsideResGatherSpeed = 22, OutsideArmyNum = 23, AlliancePackageGot = 24,
    PlusShipping = 25, CreateAllianceFree = 26, LeaderSignatureVipOpen = 27, BattleSpeed4x = 28,
    ArenaPurchaseCap = 29, BattleSpeed2x = 30, UnlockTrainingQueue = 31, BuyDonateTimes = 32
  };

  enum class StoreType : int32_t {
    None = 0, Item = 1, VipStore = 2, GiftStroe = 3, ArenaStore = 4, VipLevel = 5, Race = 6, League = 7,
    Gnome = 8, DailyGiftStore = 9
  };

  // Starts at 1; a zero-based table of five takes value - 1, so Undead (5) lands in slot 4.
  enum class PhyleType : int32_t { Human = 1, Dwarf = 2, Fairy = 3, Primitive = 4, Undead = 5 };
};
