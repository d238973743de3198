#pragma once
// The server-engine messages the object layer applies, one line per message kind:
//   X(Handler, Message, Event, Id, Opcode, CompressedOpcode)
// Handler names the operation of INetObjectMessageHandler and the network manager's handler of
// the event; Message the protocol message; Event the game event the adapter raises for it and
// Id that event's number on the bus (the scripts know the numbers: they never change); the
// opcodes those that carry it (NoOpcode where there is none). The list is only names: the event
// ids are expanded here, in GameEventTypes; the network layer expands the adapter's opcode
// table, the port, its handlers and their registration, and the object layer its overrides. A
// new message kind needs its proto message, a line here and the object layer's handler.
#define GC_SERVER_OBJECT_MESSAGES(X)                                                                                            \
  X(HandleDeclarePropertyTable, DeclareAttrDictMsg, EngineDeclarePropertyTable, 5, STOC_ATTR_DICT, NoOpcode)                    \
  X(HandleDeclareRecordTable, DeclareRecDictMsg, EngineDeclareRecordTable, 6, STOC_REC_DICT, NoOpcode)                          \
  X(HandleEnterScene, EnterSceneMsg, EngineEnterScene, 7, STOC_PLAYER_ENTER_SCENE, NoOpcode)                                    \
  X(HandleLeaveScene, LeaveSceneMsg, EngineLeaveScene, 8, NoOpcode, NoOpcode)                                                   \
  X(HandleAddSceneObject, AddSceneObjectMsg, EngineAddSceneObject, 9, STOC_ADD_OBJECT, STOC_CP_ADD_OBJECT)                      \
  X(HandleRemoveSceneObject, RemoveSceneObjectMsg, EngineRemoveSceneObject, 10, STOC_REMOVE_OBJECT, NoOpcode)                   \
  X(HandleSetSceneProperty, SetSceneAttrMsg, EngineSetSceneProperty, 11, STOC_SCENE_ATTR, NoOpcode)                             \
  X(HandleSetObjectProperty, SetObjectAttrMsg, EngineSetObjectProperty, 12, STOC_OBJ_ATTR, NoOpcode)                            \
  X(HandleCreateView, CreateCViewMsg, EngineCreateView, 13, STOC_CREATE_CVIEW, NoOpcode)                                        \
  X(HandleDeleteView, DeleteCViewMsg, EngineDeleteView, 14, STOC_DELETE_CVIEW, NoOpcode)                                        \
  X(HandleSetViewPropery, SetViewAttrMsg, EngineSetViewPropery, 15, STOC_CVIEW_ATTR, NoOpcode)                                  \
  X(HandleViewAdd, CViewAddMsg, EngineViewAdd, 16, STOC_ADD_CVIEW, STOC_CP_ADD_CVIEW)                                           \
  X(HandleViewRemove, CViewRemoveMsg, EngineViewRemove, 17, STOC_REMOVE_CVIEW, NoOpcode)                                        \
  X(HandleViewChange, ObjInCViewPosChangeMsg, EngineViewChange, 18, STOC_OBJ_IN_CVIEW_POS_CHANGE, NoOpcode)                     \
  X(HandleRecordAddRow, RecAddRowMsg, EngineRecordAddRow, 19, STOC_REC_ADD_ROW, STOC_CP_REC_ADD_ROW)                            \
  X(HandleRecordRemoveRow, RecRmRowMsg, EngineRecordRemoveRow, 20, STOC_REC_RM_ROW, NoOpcode)                                   \
  X(HandleRecordSetValue, RecChangeMsg, EngineRecordSetValue, 21, STOC_REC_CHANGE, NoOpcode)                                    \
  X(HandleRecordClear, ClearRecMsg, EngineRecordClear, 22, STOC_CLEAR_REC, NoOpcode)                                            \
  X(HandleSetMultiObjectProp, SetMultiObjAttrsMsg, EngineSetMultiObjectProp, 27, STOC_MULTI_OBJ_ATTRS, STOC_CP_OBJ_ATTRS)       \
  X(HandleAddMultiSceneObject, AddMoreObjectMsg, EngineAddMultiSceneObject, 28, STOC_ADD_MORE_OBJECT, STOC_CP_ADD_MORE_OBJECT)  \
  X(HandleRemoveMultiSceneObject, RemoveMoreObjectMsg, EngineRemoveMultiSceneObject, 29, STOC_REMOVE_MORE_OBJECT, NoOpcode)     \
  X(HandleSyncVisualDataEnd, SyncVisualDataEndMsg, EngineSyncVisualDataEnd, 36, STOC_SYNC_VISUAL_DATA_END, NoOpcode)
