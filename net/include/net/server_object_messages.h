#pragma once
// The server-engine messages the object layer applies, one line per message kind:
//   X(Handler, Message, Event, Opcode, CompressedOpcode)
// Handler names the operation of INetObjectMessageHandler and the network manager's handler of
// the event; Message the protocol message; Event the game event the adapter raises for it; the
// opcodes those that carry it (NoOpcode where there is none). The adapter's opcode table, the
// port, the network manager's handlers and their registration, and the object layer's
// overrides are expanded from this list: a new message kind needs its proto message, a line
// here and the object layer's handler.
#define GC_SERVER_OBJECT_MESSAGES(X)                                                                         \
  X(HandleDeclarePropertyTable, DeclareAttrDictMsg, EngineDeclarePropertyTable, STOC_ATTR_DICT, NoOpcode)    \
  X(HandleDeclareRecordTable, DeclareRecDictMsg, EngineDeclareRecordTable, STOC_REC_DICT, NoOpcode)          \
  X(HandleEnterScene, EnterSceneMsg, EngineEnterScene, STOC_PLAYER_ENTER_SCENE, NoOpcode)                    \
  X(HandleLeaveScene, LeaveSceneMsg, EngineLeaveScene, NoOpcode, NoOpcode)                                   \
  X(HandleAddSceneObject, AddSceneObjectMsg, EngineAddSceneObject, STOC_ADD_OBJECT, STOC_CP_ADD_OBJECT)      \
  X(HandleRemoveSceneObject, RemoveSceneObjectMsg, EngineRemoveSceneObject, STOC_REMOVE_OBJECT, NoOpcode)    \
  X(HandleSetSceneProperty, SetSceneAttrMsg, EngineSetSceneProperty, STOC_SCENE_ATTR, NoOpcode)              \
  X(HandleSetObjectProperty, SetObjectAttrMsg, EngineSetObjectProperty, STOC_OBJ_ATTR, NoOpcode)             \
  X(HandleCreateView, CreateCViewMsg, EngineCreateView, STOC_CREATE_CVIEW, NoOpcode)                         \
  X(HandleDeleteView, DeleteCViewMsg, EngineDeleteView, STOC_DELETE_CVIEW, NoOpcode)                         \
  X(HandleSetViewPropery, SetViewAttrMsg, EngineSetViewPropery, STOC_CVIEW_ATTR, NoOpcode)                   \
  X(HandleViewAdd, CViewAddMsg, EngineViewAdd, STOC_ADD_CVIEW, STOC_CP_ADD_CVIEW)                            \
  X(HandleViewRemove, CViewRemoveMsg, EngineViewRemove, STOC_REMOVE_CVIEW, NoOpcode)                         \
  X(HandleViewChange, ObjInCViewPosChangeMsg, EngineViewChange, STOC_OBJ_IN_CVIEW_POS_CHANGE, NoOpcode)      \
  X(HandleRecordAddRow, RecAddRowMsg, EngineRecordAddRow, STOC_REC_ADD_ROW, STOC_CP_REC_ADD_ROW)             \
  X(HandleRecordRemoveRow, RecRmRowMsg, EngineRecordRemoveRow, STOC_REC_RM_ROW, NoOpcode)                    \
  X(HandleRecordSetValue, RecChangeMsg, EngineRecordSetValue, STOC_REC_CHANGE, NoOpcode)                     \
  X(HandleRecordClear, ClearRecMsg, EngineRecordClear, STOC_CLEAR_REC, NoOpcode)                             \
  X(HandleSetMultiObjectProp, SetMultiObjAttrsMsg, EngineSetMultiObjectProp, STOC_MULTI_OBJ_ATTRS,           \
    STOC_CP_OBJ_ATTRS)                                                                                       \
  X(HandleAddMultiSceneObject, AddMoreObjectMsg, EngineAddMultiSceneObject, STOC_ADD_MORE_OBJECT,            \
    STOC_CP_ADD_MORE_OBJECT)                                                                                 \
  X(HandleRemoveMultiSceneObject, RemoveMoreObjectMsg, EngineRemoveMultiSceneObject, STOC_REMOVE_MORE_OBJECT, \
    NoOpcode)                                                                                                \
  X(HandleSyncVisualDataEnd, SyncVisualDataEndMsg, EngineSyncVisualDataEnd, STOC_SYNC_VISUAL_DATA_END, NoOpcode)
