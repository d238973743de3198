// The objects' state belongs to the ObjectServices installed for the thread: declarations made
// under one instance are not seen under another, and a class of the object model is tested
// without a world when only its services are installed.
#include <gtest/gtest.h>

#include "core/current.h"
#include "objects/net_object.h"
#include "objects/object_services.h"

namespace {

namespace qv = QVEngineProtocol;

qv::DeclareAttrDictMsg TwoProperties() {
  qv::DeclareAttrDictMsg decl;
  auto* hp = decl.add_attrtable();
  hp->set_attrname("Hp");
  hp->set_attrtype(qv::DWORD);
  auto* name = decl.add_attrtable();
  name->set_attrname("Name");
  name->set_attrtype(qv::STRING);
  return decl;
}

TEST(ObjectServicesTest, DeclarationsBelongToTheInstalledServices) {
  ASSERT_EQ(Tolvane::Current<ObjectServices>::Get(), nullptr);
  {
    ObjectServices first;
    Tolvane::CurrentScope<ObjectServices> scope(first);
    NetObject::DeclareProperties(TwoProperties().attrtable());
    EXPECT_EQ(NetObject::PropertyDeclarationCount(), 2);
    {
      ObjectServices second;
      Tolvane::CurrentScope<ObjectServices> inner(second);
      EXPECT_EQ(NetObject::PropertyDeclarationCount(), 0);
      EXPECT_EQ(NetObject::GetPropertyType(0), qv::UNKNOWN);
      EXPECT_EQ(NetObjectManager::MainPlayerID(), 0);
      NetObjectManager::SetMainPlayerID(42);
    }
    EXPECT_EQ(NetObjectManager::MainPlayerID(), 0);
    EXPECT_EQ(NetObject::GetPropertyType(1), qv::STRING);

    // A server value lands by its wire index.
    NetObject object(5);
    google::protobuf::RepeatedPtrField<qv::SetAttrEntry> entries;
    auto* e = entries.Add();
    e->set_attridx(0);
    e->mutable_attrdata()->set_intval(7);
    EXPECT_TRUE(object.SetProperites(entries));
    EXPECT_EQ(object.GetProperty<int32_t>("Hp", 0), 7);
  }
  // Without services, and without a world, nothing is declared.
  EXPECT_EQ(NetObject::PropertyDeclarationCount(), 0);
  EXPECT_EQ(NetObject::GetRecordColumnNum(0), -1);
}

}  // namespace
