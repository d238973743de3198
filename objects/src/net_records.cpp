// NetObject: server records, client records and record reads.
#include <algorithm>
#include <map>

#include "net/var_list_util.h"
#include "objects/net_object.h"
#include "objects/server_engine_data_manager.h"
#include "objects_log.h"

namespace qv = QVEngineProtocol;
using Change = NetObjectRecordChangeTypes;

namespace {

// A padded row is a null pointer and becomes an empty NetValue, so a RemoveRow callback gets an
// empty old value for a row that never held cells.
NetValue RowValue(const RecordRowPtr& row) { return row ? NetValue(engine::Value::Payload(row)) : NetValue(); }

// Finds the record of this name or starts an empty one. The name is copied into a std::string only
// when a record is really added. Callers that reject bad input do so before this call, so a
// refused write leaves no empty record behind.
template <class Map>
RecordRows& RecordFor(Map& map, std::string_view name) {
  auto it = map.find(name);
  if (it == map.end()) it = map.emplace(std::string(name), RecordRows{}).first;
  return it->second;
}

std::string Str(int64_t v) { return std::to_string(v); }

}  // namespace

// Counterpart of RowValue: turns the old value handed to a RemoveRow callback back into the shared
// row, which by then is no longer in the record.
RecordRowPtr NetObject::RowOf(const NetValue& removed) { return removed.value().PayloadShared<RecordRow>(); }

// Null means the object holds no such record, which differs from a record with zero rows:
// FindRecordForRead stops at the latter and goes on past the former.
const RecordRows* NetObject::ServerRecord(std::string_view name) const {
  auto it = records.find(name);
  return it == records.end() ? nullptr : &it->second;
}

const RecordRows* NetObject::ClientRecord(std::string_view name) const {
  auto it = clientRecords.find(name);
  return it == clientRecords.end() ? nullptr : &it->second;
}

// Callbacks are kept by record name alone, so server and client records of one name reach the same
// ones. Row and column are -1 where they do not apply: RemoveRow has no column, Clear has neither.
// Callers finish their change before calling, since a callback may read or change the records
// again.
void NetObject::NotifyRecord(const std::string& name, Change type, int32_t row, int32_t column, const NetValue& old) {
  if (!recordChangeCallbacks) return;
  auto it = recordChangeCallbacks->find(name);
  if (it == recordChangeCallbacks->end()) return;
  it->second.Walk(this, name, type, row, column, old);
}

// ---- Server records ----

bool NetObject::CheckRowInsert(int32_t recordIndex, int32_t row, int32_t rowCount, int32_t dataCount,
                               int32_t pendingRows, std::string* why) const {
  // Checks everything ApplyRowInsert relies on without changing the object, and explains a refusal
  // in why. The index comes first because the declaration is read through it.
  if (recordIndex < 0 || recordIndex >= RecordDeclarationCount()) {
    *why = "record index " + Str(recordIndex) + " outside the " + Str(RecordDeclarationCount()) + " declared";
    return false;
  }
  const auto& decl = Decl()->recordTable[static_cast<size_t>(recordIndex)];
  const int32_t cols = decl.reccolcnt();
  // A declaration must carry a type for each of its columns, since the type list is read up to
  // this count both here and while the cells are converted.
  if (cols < 0 || cols > decl.reccoltypes_size()) {
    *why = "record " + decl.recname() + " declares " + Str(cols) + " columns with " + Str(decl.reccoltypes_size()) +
           " column types";
    return false;
  }
  for (int32_t j = 0; j < cols; ++j) {
    if (!objects_log::HasValueKind(decl.reccoltypes(j))) {
      *why = "column " + Str(j) + " of record " + decl.recname() + " declared with type " + Str(decl.reccoltypes(j));
      return false;
    }
  }
  if (row < 0 || rowCount < 0) {
    *why = "row " + Str(row) + " and row count " + Str(rowCount) + " for record " + decl.recname();
    return false;
  }
  const RecordRows* cur = ServerRecord(decl.recname());
  // pendingRows stands for rows that earlier entries of the same message will add but have not yet
  // added, so a list of small insertions is held to the same row limit as one large one.
  const int64_t held = (cur ? static_cast<int64_t>(cur->size()) : 0) + pendingRows;
  // A row past the end is allowed within the padding cap, because the gap is filled with null
  // rows. This keeps a single large row number from growing the record without bound.
  if (row > held + kMaxRecordPadding) {
    *why = "row " + Str(row) + " lies more than " + Str(kMaxRecordPadding) + " rows past the " + Str(held) +
           " rows of record " + decl.recname();
    return false;
  }
  // The product is taken in 64 bits so that large counts cannot wrap. Surplus values pass and are
  // left unread: 2 rows of 3 columns need 6 values, and a seventh is ignored.
  if (int64_t{rowCount} * cols > dataCount) {
    *why = Str(dataCount) + " values for " + Str(rowCount) + " rows of " + Str(cols) + " columns of record " +
           decl.recname();
    return false;
  }
  // The larger of the two is the size after padding. With 3 rows held, inserting 2 rows at row 5
  // gives max(3, 5) + 2 = 7 rows, and inserting them at row 1 gives 3 + 2 = 5.
  if (std::max<int64_t>(held, row) + rowCount > kMaxRecordRows) {
    *why = "record " + decl.recname() + " would hold more than " + Str(kMaxRecordRows) + " rows";
    return false;
  }
  return true;
}

// Expects arguments that CheckRowInsert has accepted; nothing is checked again here. The rows are
// built first, then inserted in one step, then announced.
void NetObject::ApplyRowInsert(int32_t recordIndex, int32_t row, int32_t rowCount,
                               const google::protobuf::RepeatedPtrField<qv::VarData>& data) {
  const auto& decl = Decl()->recordTable[static_cast<size_t>(recordIndex)];
  // Copied rather than referenced, because a callback may replace the declarations while the name
  // is still being passed to the remaining ones.
  const std::string name = decl.recname();
  const int32_t cols = decl.reccolcnt();
  auto it = records.find(name);
  if (it == records.end()) {
    it = records.emplace(name, RecordRows{}).first;
    it->second.reserve(static_cast<size_t>(row) + static_cast<size_t>(rowCount));
  }
  RecordRows& rec = it->second;
  // Fills the gap up to the insertion point with null rows, since inserting past the end of a
  // vector is undefined. Reads treat a null row as one without cells.
  if (rec.size() < static_cast<size_t>(row)) rec.resize(static_cast<size_t>(row));

  // The data run row-major through the whole list, without restarting per row.
  RecordRows fresh;
  fresh.reserve(static_cast<size_t>(rowCount));
  int32_t k = 0;
  for (int32_t p = 0; p < rowCount; ++p) {
    auto cells = std::make_shared<RecordRow>();
    cells->reserve(static_cast<size_t>(cols));
    // k is not reset between rows: with 3 columns, row 1 column 2 reads value 5. A value that
    // cannot be converted leaves an empty cell, so the cells after it keep their columns.
    for (int32_t j = 0; j < cols; ++j) {
      auto v = VarListUtil::TryToObject(data.Get(k++), GetRecordColType(recordIndex, j));
      cells->push_back(v ? NetValue(std::move(*v)) : NetValue());
    }
    fresh.push_back(std::move(cells));
  }
  rec.insert(rec.begin() + row, fresh.begin(), fresh.end());

  if (!recordChangeCallbacks) return;
  auto cbs = recordChangeCallbacks->find(name);
  if (cbs == recordChangeCallbacks->end()) return;
  // Every new row reaches one callback before the next callback hears of any; the callbacks
  // called are those registered when the insertion began.
  auto snapshot = cbs->second.Snapshot();
  // The snapshot keeps the list being walked apart from the registered one, so a callback may
  // register or unregister others during the loop.
  if (!snapshot) return;
  for (const auto& cb : *snapshot)
    for (int32_t p = row; p < row + rowCount; ++p) cb(this, name, Change::AddRow, p, -1, NetValue());
}

// Checks all entries before applying the first, so one bad entry leaves the records untouched.
// Each entry goes in at row 0 and pushes down what is there: two entries for one record, of 2 and
// then 3 rows, end with the 3 rows on top, the 2 below them and the older rows last.
bool NetObject::SetRecords(const google::protobuf::RepeatedPtrField<qv::RecData>& entries) {
  std::map<int32_t, int32_t> pending;
  for (const auto& e : entries) {
    std::string why;
    // Rows already accepted for this index, starting at 0. Being a reference, it feeds the sum
    // below back into the map for the next entry with the same index.
    int32_t& before = pending[e.recindex()];
    if (!CheckRowInsert(e.recindex(), 0, e.rowcount(), e.rowvalues().args_size(), before, &why)) {
      Reject("record list", why);
      return false;
    }
    // Cannot overflow, since the check has just kept the held and pending rows plus this count
    // within kMaxRecordRows.
    before += e.rowcount();
  }
  for (const auto& e : entries) {
    if (e.recindex() >= RecordDeclarationCount()) break;  // a callback replaced the declarations
    ApplyRowInsert(e.recindex(), 0, e.rowcount(), e.rowvalues().args());
  }
  return true;
}

// Single insertion at a chosen row, with no pending rows to count. False means that nothing
// changed and no callback ran.
bool NetObject::AddRecordRow(int32_t recordIndex, int32_t row, int32_t rowCount,
                             const google::protobuf::RepeatedPtrField<qv::VarData>& data) {
  std::string why;
  if (!CheckRowInsert(recordIndex, row, rowCount, data.size(), 0, &why)) {
    Reject("record row insertion", why);
    return false;
  }
  ApplyRowInsert(recordIndex, row, rowCount, data);
  return true;
}

bool NetObject::RemoveRecordRow(int32_t recordIndex, int32_t row) {
  if (recordIndex < 0 || recordIndex >= RecordDeclarationCount()) {
    Reject("record row removal", "record index " + Str(recordIndex) + " outside the declarations");
    return false;
  }
  const std::string name = Decl()->recordTable[static_cast<size_t>(recordIndex)].recname();
  auto it = records.find(name);
  // A declared record that has received no rows has nothing to remove; this counts as success and
  // no callback is called.
  if (it == records.end()) return true;
  RecordRows& rec = it->second;
  if (row < 0 || static_cast<size_t>(row) >= rec.size()) {
    Reject("record row removal", "row " + Str(row) + " outside the " + Str(static_cast<int64_t>(rec.size())) +
                                     " rows of record " + name);
    return false;
  }
  // Taken out before the erase so that the callbacks can still be given the removed row. The rows
  // below move up by one, and the row number reported is the one it had before.
  RecordRowPtr removed = std::move(rec[static_cast<size_t>(row)]);
  rec.erase(rec.begin() + row);
  NotifyRecord(name, Change::RemoveRow, row, -1, RowValue(removed));
  return true;
}

// Checks one cell write without applying it. grownRows is the size that earlier entries of the
// same list will have given the record, or 0 for a single write.
bool NetObject::CheckCellWrite(int32_t recordIndex, const qv::SetRecEntry& entry, int32_t grownRows,
                               std::string* why) const {
  if (recordIndex < 0 || recordIndex >= RecordDeclarationCount()) {
    *why = "record index " + Str(recordIndex) + " outside the " + Str(RecordDeclarationCount()) + " declared";
    return false;
  }
  const std::string& name = Decl()->recordTable[static_cast<size_t>(recordIndex)].recname();
  // An absent row is filled in as wide as the record's declaration by name.
  const auto& byName = Decl()->recordTable[static_cast<size_t>(Decl()->recordNameIndexingTable.find(name)->second)];
  const int32_t cols = byName.reccolcnt();
  const int32_t row = entry.row();
  const int32_t col = entry.column();
  if (cols < 0 || cols > byName.reccoltypes_size()) {
    *why = "record " + name + " declares " + Str(cols) + " columns with " + Str(byName.reccoltypes_size()) +
           " column types";
    return false;
  }
  if (col < 0 || col >= cols) {
    *why = "column " + Str(col) + " outside the " + Str(cols) + " columns of record " + name;
    return false;
  }
  // The value is converted with the type found by index, while the width above comes from the
  // declaration found by name, so both have to hold for the column.
  if (!objects_log::HasValueKind(GetRecordColType(recordIndex, col))) {
    *why = "column " + Str(col) + " of record " + name + " declared with type " +
           Str(GetRecordColType(recordIndex, col));
    return false;
  }
  const RecordRows* rec = ServerRecord(name);
  // With 2 rows held and an earlier entry writing row 4, grownRows is 5, so this entry's padding
  // is measured from 5 rows and not from 2.
  const int64_t held = std::max<int64_t>(rec ? static_cast<int64_t>(rec->size()) : 0, grownRows);
  if (row < 0 || row > held + kMaxRecordPadding || row >= kMaxRecordRows) {
    *why = "row " + Str(row) + " for the " + Str(held) + " rows of record " + name;
    return false;
  }
  // A row that already exists must have the column, whatever the declaration says. A null row
  // passes, because ApplyCellWrite builds it at the declared width.
  if (rec && static_cast<size_t>(row) < rec->size()) {
    const RecordRowPtr& cells = (*rec)[static_cast<size_t>(row)];
    if (cells && static_cast<size_t>(col) >= cells->size()) {
      *why = "column " + Str(col) + " past the " + Str(static_cast<int64_t>(cells->size())) + " cells of row " +
             Str(row) + " of record " + name;
      return false;
    }
  }
  return true;
}

// Expects an entry that CheckCellWrite has accepted. Creates the record and any absent rows on the
// way to the cell.
void NetObject::ApplyCellWrite(int32_t recordIndex, const qv::SetRecEntry& entry) {
  const std::string name = Decl()->recordTable[static_cast<size_t>(recordIndex)].recname();
  const auto& byName = Decl()->recordTable[static_cast<size_t>(Decl()->recordNameIndexingTable.find(name)->second)];
  const auto row = static_cast<size_t>(entry.row());
  const auto col = static_cast<size_t>(entry.column());
  auto v = VarListUtil::TryToObject(entry.attrvalue(), GetRecordColType(recordIndex, entry.column()));
  // A value that cannot be converted is written as an empty one, which replaces what the cell
  // held.
  NetValue value = v ? NetValue(std::move(*v)) : NetValue();

  RecordRows& rec = RecordFor(records, name);
  // Writing row 4 of a record with 2 rows resizes it to 5: rows 2 and 3 stay null, and only row 4
  // gets cells below.
  if (rec.size() < row + 1) rec.resize(row + 1);
  RecordRowPtr& cells = rec[row];
  if (!cells) cells = std::make_shared<RecordRow>(static_cast<size_t>(byName.reccolcnt()));
  // In a list, the checks run before the first write, and a callback for an earlier entry may have
  // changed this row since, so the width is ensured again before indexing.
  if (cells->size() <= col) cells->resize(col + 1);
  NetValue old = std::exchange((*cells)[col], std::move(value));
  // Comes last because a callback may change the records, after which rec and cells might no
  // longer refer to anything valid.
  NotifyRecord(name, Change::SetValue, entry.row(), entry.column(), old);
}

bool NetObject::SetRecordValue(int32_t recordIndex, const qv::SetRecEntry& entry) {
  std::string why;
  if (!CheckCellWrite(recordIndex, entry, 0, &why)) {
    Reject("record cell write", why);
    return false;
  }
  ApplyCellWrite(recordIndex, entry);
  return true;
}

bool NetObject::SetRecordValues(int32_t recordIndex,
                                const google::protobuf::RepeatedPtrField<qv::SetRecEntry>& entries) {
  // Checked against the record as it stands; rows the message itself adds widen the padding cap.
  int32_t grown = 0;
  // The first pass only checks, so a bad entry anywhere in the list means that none is written.
  // The second pass writes in message order, and a cell named twice keeps the later value.
  for (const auto& e : entries) {
    std::string why;
    if (!CheckCellWrite(recordIndex, e, grown, &why)) {
      Reject("record cell list", why);
      return false;
    }
    // Row 4 needs 5 rows. The largest need so far is kept, so a later entry for a lower row does
    // not shrink it. The check has bounded the row, so the addition cannot overflow.
    grown = std::max(grown, e.row() + 1);
  }
  for (const auto& e : entries) {
    if (recordIndex >= RecordDeclarationCount()) break;  // a callback replaced the declarations
    ApplyCellWrite(recordIndex, e);
  }
  return true;
}

bool NetObject::ClearRecord(int32_t recordIndex) {
  if (recordIndex < 0 || recordIndex >= RecordDeclarationCount()) {
    Reject("record clear", "record index " + Str(recordIndex) + " outside the declarations");
    return false;
  }
  const std::string name = Decl()->recordTable[static_cast<size_t>(recordIndex)].recname();
  // The callbacks are told of the clear even if the record held nothing, unlike with the client
  // record of the same name, where clearing an absent one is silent.
  records.erase(name);
  NotifyRecord(name, Change::Clear, -1, -1, NetValue());
  return true;
}

// ---- Client records ----

void NetObject::MarkChanged(std::string_view name) {
  // Made on first use, so a null list means that nothing is marked. A name is listed once however
  // often it changes, which lets OnClientRecordRefreshed drop the mark with a single erase.
  if (!changedClientRecords) changedClientRecords = std::make_unique<std::vector<std::string>>();
  if (std::find(changedClientRecords->begin(), changedClientRecords->end(), name) == changedClientRecords->end())
    changedClientRecords->emplace_back(name);
}

// True from the first marked change until OnClientRecordRefreshed takes the mark away.
bool NetObject::IsClientRecordChanged(std::string_view name) const {
  return changedClientRecords &&
         std::find(changedClientRecords->begin(), changedClientRecords->end(), name) != changedClientRecords->end();
}

// Inserts a copy of the values, so later changes to the caller's row do not show in the record. A
// row past the end is reached by padding with null rows, as for server records.
void NetObject::AddRecordRow(std::string_view name, int32_t row, const RecordRow& values) {
  if (row < 0) {
    objects_log::Warn("[NetObject] Row " + Str(row) + " of client record " + std::string(name) + " is negative");
    return;
  }
  RecordRows& rec = RecordFor(clientRecords, name);
  MarkChanged(name);
  if (rec.size() < static_cast<size_t>(row)) rec.resize(static_cast<size_t>(row));
  rec.insert(rec.begin() + row, std::make_shared<RecordRow>(values));
  NotifyRecord(std::string(name), Change::AddRow, row, -1, NetValue());
}

namespace {
// Tests that the items from start on lie inside the list, adding in 64 bits so the sum cannot
// wrap. For a list of 5, start 3 with count 2 passes and with count 3 fails; a count of 0 passes
// up to start 5.
bool CheckSpan(std::string_view name, const BoxedList& list, int32_t start, int32_t count) {
  if (start >= 0 && count >= 0 && int64_t{start} + count <= list.Count()) return true;
  objects_log::Warn("[NetObject] Items " + Str(start) + " to " + Str(int64_t{start} + count - 1) + " of a list of " +
                    Str(list.Count()) + " for client record " + std::string(name));
  return false;
}
}  // namespace

// Appends one row made of count list items, so item start + i becomes column i. The span is
// checked first, so a bad one neither creates the record nor marks it.
bool NetObject::AddRecordRow(std::string_view name, const BoxedList& list, int32_t start, int32_t count) {
  if (!CheckSpan(name, list, start, count)) return false;
  RecordRows& rec = RecordFor(clientRecords, name);
  MarkChanged(name);
  auto cells = std::make_shared<RecordRow>();
  cells->reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) cells->emplace_back(list[start + i]);
  rec.push_back(std::move(cells));
  NotifyRecord(std::string(name), Change::AddRow, static_cast<int32_t>(rec.size()) - 1, -1, NetValue());
  return true;
}

// Overwrites the first count cells of an existing row and widens it if needed; cells beyond count
// keep their values. It neither creates a record nor pads one: an absent record or row returns
// false without a warning.
bool NetObject::SetRecordRow(std::string_view name, int32_t row, const BoxedList& list, int32_t start, int32_t count) {
  auto it = clientRecords.find(name);
  if (it == clientRecords.end() || row < 0 || static_cast<size_t>(row) >= it->second.size()) return false;
  if (!CheckSpan(name, list, start, count)) return false;
  RecordRowPtr& cells = it->second[static_cast<size_t>(row)];
  if (!cells) cells = std::make_shared<RecordRow>();
  if (cells->size() < static_cast<size_t>(count)) cells->resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) (*cells)[static_cast<size_t>(i)] = NetValue(list[start + i]);
  // One notification covers the whole row: column is -1 and no old values are passed, so a
  // SetValue callback must be ready for a column of -1.
  NotifyRecord(std::string(name), Change::SetValue, row, -1, NetValue());
  return true;
}

// An unknown record is ignored silently, while a row outside a known one is logged. The mark is
// set only once a row is really going to be removed.
void NetObject::RemoveRecordRow(std::string_view name, int32_t row) {
  auto it = clientRecords.find(name);
  if (it == clientRecords.end()) return;
  RecordRows& rec = it->second;
  if (row < 0 || static_cast<size_t>(row) >= rec.size()) {
    objects_log::Warn("[NetObject] Row " + Str(row) + " outside the " + Str(static_cast<int64_t>(rec.size())) +
                      " rows of client record " + std::string(name));
    return;
  }
  MarkChanged(name);
  RecordRowPtr removed = std::move(rec[static_cast<size_t>(row)]);
  rec.erase(rec.begin() + row);
  NotifyRecord(std::string(name), Change::RemoveRow, row, -1, RowValue(removed));
}

// Creates the record, the row and the cell as needed; only negative indexes are refused, before
// anything is created.
void NetObject::SetRecordValue(std::string_view name, int32_t row, int32_t column, NetValue value) {
  if (row < 0 || column < 0) {
    objects_log::Warn("[NetObject] Cell (" + Str(row) + ", " + Str(column) + ") of client record " +
                      std::string(name) + " is negative");
    return;
  }
  RecordRows& rec = RecordFor(clientRecords, name);
  MarkChanged(name);
  const auto r = static_cast<size_t>(row);
  const auto c = static_cast<size_t>(column);
  if (rec.size() < r + 1) rec.resize(r + 1);
  RecordRowPtr& cells = rec[r];
  // No declaration is consulted for client records, so the row is only as wide as this write
  // needs: column 3 of an absent row gives 4 cells, with 0 to 2 empty.
  if (!cells) cells = std::make_shared<RecordRow>(c + 1);
  if (cells->size() < c + 1) cells->resize(c + 1);
  NetValue old = std::exchange((*cells)[c], std::move(value));
  NotifyRecord(std::string(name), Change::SetValue, row, column, old);
}

// Once the client record is gone, reads of the name fall through to the server record or the
// default one. The name is marked as changed although no record is left under it.
void NetObject::ClearRecord(std::string_view name) {
  auto it = clientRecords.find(name);
  if (it == clientRecords.end()) return;
  clientRecords.erase(it);
  MarkChanged(name);
  NotifyRecord(std::string(name), Change::Clear, -1, -1, NetValue());
}

void NetObject::OnClientRecordRefreshed(std::string_view name) {
  if (!changedClientRecords) return;
  auto it = std::find(changedClientRecords->begin(), changedClientRecords->end(), name);
  if (it == changedClientRecords->end()) return;
  // The mark goes before the callbacks run, so they see the record as unchanged, and a change made
  // by one of them sets a new mark that stays.
  changedClientRecords->erase(it);
  NotifyRecord(std::string(name), Change::ClientRefresh, -1, -1, NetValue());
}

// ---- Reads and callbacks ----

const RecordRows* NetObject::FindRecordForRead(std::string_view name) {
  // A client record hides the server record of the same name even when it has no rows, because
  // only a missing record gives null here.
  if (const RecordRows* c = ClientRecord(name)) return c;
  if (const RecordRows* s = ServerRecord(name)) return s;
  // With neither record present, a property selects the default: for a record named Items, the
  // int32 property REC_Items is read, or 0 if the object has none.
  const int32_t ref = GetProperty<int32_t>("REC_" + std::string(name), 0);
  return ServerEngineDataManager::GetDefaultRecord(name, ref);
}

// Returns a copy. An absent record, row or cell gives an empty value, which the caller cannot tell
// from a stored empty cell.
NetValue NetObject::GetRecordValue(std::string_view name, int32_t row, int32_t column) {
  const RecordRows* rec = FindRecordForRead(name);
  if (!rec || row < 0 || static_cast<size_t>(row) >= rec->size()) return {};
  const RecordRowPtr& cells = (*rec)[static_cast<size_t>(row)];
  if (!cells || column < 0 || static_cast<size_t>(column) >= cells->size()) return {};
  return (*cells)[static_cast<size_t>(column)];
}

bool NetObject::GetRecordRow(std::string_view name, int32_t row, RecordRow* out) {
  if (!out) return false;
  // Cleared before any lookup, so out is empty whenever false is returned and never keeps cells
  // from an earlier call.
  out->clear();
  const RecordRows* rec = FindRecordForRead(name);
  if (!rec || row < 0 || static_cast<size_t>(row) >= rec->size()) return false;
  const RecordRowPtr& cells = (*rec)[static_cast<size_t>(row)];
  if (!cells) return false;
  out->reserve(cells->size());
  out->insert(out->end(), cells->begin(), cells->end());
  return true;
}

// Null rows added as padding are counted too, so GetRecordRow can return false for a row below
// this number.
int32_t NetObject::GetRecordRowNum(std::string_view name) {
  const RecordRows* rec = FindRecordForRead(name);
  return rec ? static_cast<int32_t>(rec->size()) : 0;
}

// The record need not exist yet, since the callback is filed under the name and looked up again at
// each change. An empty callback is ignored.
void NetObject::RegisterRecordChange(std::string_view name, NetObjectRecordChangeCallback callback) {
  if (!callback) return;
  if (!recordChangeCallbacks) recordChangeCallbacks = std::make_unique<typename decltype(recordChangeCallbacks)::element_type>();
  auto it = recordChangeCallbacks->find(name);
  if (it == recordChangeCallbacks->end()) it = recordChangeCallbacks->try_emplace(std::string(name)).first;
  it->second.Add(std::move(callback));
}

void NetObject::UnregisterRecordChange(std::string_view name, const NetObjectRecordChangeCallback& callback) {
  if (!recordChangeCallbacks) return;
  auto it = recordChangeCallbacks->find(name);
  if (it != recordChangeCallbacks->end()) it->second.RemoveFirst(callback);
}

// Replaces both record sets of the destination. Its callbacks are not called, and its list of
// changed client records stays as it was.
void NetObject::CopyRecords(NetObject* destination, const NetObject* source) {
  if (!destination || !source || destination == source) return;
  auto copy = [](const RecordMap& from) {
    RecordMap out;
    for (const auto& [name, rows] : from) {
      RecordRows r;
      r.reserve(rows.size());
      // Rows are held by shared pointer, so each gets a new RecordRow; copying the pointers would
      // make a cell written in one object appear in the other. Null rows stay null.
      for (const auto& row : rows) r.push_back(row ? std::make_shared<RecordRow>(*row) : nullptr);
      out.emplace(name, std::move(r));
    }
    return out;
  };
  destination->records = copy(source->records);
  destination->clientRecords = copy(source->clientRecords);
}
