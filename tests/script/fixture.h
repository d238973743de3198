/*
 * Gives a test a script domain of its own, opened before the test body runs, with helpers to load
 * source, evaluate an expression or create an instance. Errors reported by the domain collect in a
 * list, so tests can assert what was reported. A fixture that overrides SetUp calls this one
 * first, or the sink is not installed.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform_script/domain.h"

namespace script_test {

// A domain with errors collected instead of written to the console.
struct DomainFixture : ::testing::Test {
  std::unique_ptr<script::Domain> domain = std::make_unique<script::Domain>();
  std::vector<std::string> errors;

  void SetUp() override {
    ASSERT_TRUE(domain->open());
    domain->SetErrorSink([this](std::string_view e) { errors.emplace_back(e); });
  }

  // A failed assertion leaves only this function, so the calling test carries on.
  void Load(std::string_view src, std::string_view name = "quarrin") {
    script::CallResult r = domain->Load(src, name);
    ASSERT_TRUE(r.ok()) << r.error;
  }

  // Evaluates an expression in the domain ("return <expr>").
  script::CallResult Eval(std::string_view expr, engine::ValueKind expect = engine::ValueKind::None) {
    // The counter gives every evaluation a class of its own: Eval1, then Eval2.
    const std::string name = "Eval" + std::to_string(++evals_);
    script::CallResult r = domain->Load("class('" + name + "'); function " + name + ".Run() return " +
                                        std::string(expr) + " end");
    if (!r.ok()) return r;
    return domain->InvokeStatic(name, "Run", {}, expect);
  }

  script::ScriptObject New(std::string_view cls) {
    script::CallResult r = domain->CreateInstance(cls);
    EXPECT_TRUE(r.ok()) << r.error;
    const script::ScriptObject* o = script::AsScriptObject(r.value);
    return o ? *o : script::ScriptObject();
  }

 private:
  int evals_ = 0;
};

}  // namespace script_test
