#include <gtest/gtest.h>

#include "service_core/core/concrete_log.h"
#include "service_core/core/json_helper.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Core::Libs {
namespace {

TEST(LogTest, WithoutAnAgentNothingIsLoggedAndSearchesFindNothing) {
  qm::testing::TestRuntime runtime;
  auto& log = LogHelper::Instance();
  log.LogError("dropped");
  EXPECT_FALSE(log.GetAllLog().has_value());
  LogList found;
  EXPECT_FALSE(log.FindLog("dropped", found));
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->empty());
  EXPECT_FALSE(runtime.Logged("dropped"));
}

TEST(LogTest, RecordsAreKeptAndEchoedOnlyWhileShowLogIsOn) {
  qm::testing::TestRuntime runtime;
  auto& log = LogHelper::Instance();
  log.Init(std::make_shared<ConcreteLog>(), false);
  log.Log("first");
  log.LogWarning("second", "net");
  EXPECT_EQ(log.GetAllLog(), (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(runtime.Logged("first"));

  LogHelper::SetIsShowLog(true);
  log.LogError("third", 7);
  log.LogWarning("fourth");
  EXPECT_TRUE(runtime.Logged("Error: third"));
  EXPECT_TRUE(runtime.Logged("Warning: fourth"));

  LogList found;
  EXPECT_TRUE(log.FindTagLog(7, found));
  EXPECT_EQ(found, std::vector<std::string>{"third"});
  EXPECT_TRUE(log.FindTagLog("net", found));
  EXPECT_EQ(found, std::vector<std::string>{"second"});
  EXPECT_TRUE(log.FindLog("ir", found));
  EXPECT_EQ(found, (std::vector<std::string>{"first", "third"}));
  EXPECT_FALSE(log.FindLog("IR", found));
  EXPECT_FALSE(found.has_value());
  EXPECT_FALSE(log.FindTagLog(-2, found));
}

TEST(LogTest, ReadLogAppendsRecordsWithoutEchoAndSecondInitIsRefused) {
  qm::testing::TestRuntime runtime;
  JsonHelper::Instance().Inject(std::make_shared<ConcreteJson>());
  auto& log = LogHelper::Instance();
  auto agent = std::make_shared<ConcreteLog>();
  log.Init(agent, false);
  LogHelper::SetIsShowLog(true);
  log.ReadLog(R"([{"logType":2,"Tag1":"a","Tag2":3,"data":"restored","UnixTick":5}])");
  EXPECT_EQ(log.GetAllLog(), std::vector<std::string>{"restored"});
  EXPECT_FALSE(runtime.Logged("restored"));
  LogList found;
  EXPECT_TRUE(log.FindTagLog(3, found));

  log.Init(std::make_shared<ConcreteLog>(), false);
  EXPECT_EQ(log.GetAllLog()->size(), 2u);  // the first agent stays and holds the refusal
  EXPECT_TRUE(runtime.Logged("请勿重复设置log代理"));
  log.ClearLog();
  EXPECT_TRUE(log.GetAllLog()->empty());
}

TEST(JsonHelperTest, WithoutAnImplementationItLogsAndGivesDefaults) {
  qm::testing::TestRuntime runtime;
  LogHelper::Instance().Init(std::make_shared<ConcreteLog>(), false);
  auto& json = JsonHelper::Instance();
  EXPECT_EQ(json.ToJson(std::vector<int>{1}), "");
  EXPECT_EQ(json.ParseJson<std::vector<int>>("[1]"), std::vector<int>{});
  EXPECT_EQ(json.LoadJson<int>("/data/x.json"), 0);
  const auto logged = *LogHelper::Instance().GetAllLog();
  EXPECT_EQ(logged,
            (std::vector<std::string>{"ToJson fail, IJson is null", "ParseJson fail, IJson is null",
                                      "LoadJson fail, IJson is null"}));
  json.Inject(std::make_shared<ConcreteJson>());
  EXPECT_EQ(json.ToJson(std::vector<int>{1, 2}), "[1,2]");
  EXPECT_EQ(json.ToJson(std::vector<int>{1}, true), "[\n  1\n]");
  EXPECT_EQ(json.ParseJson<std::vector<int>>("null"), std::vector<int>{});
  EXPECT_THROW(json.ParseJson<std::vector<int>>("{"), qm::json::SyntaxError);
  EXPECT_EQ(ConcreteJsonExtension::ToJsonOrDefault<int>("x", 9), 9);
  EXPECT_EQ(ConcreteJsonExtension::ToJsonOrDefault<int>("4", 9), 4);
}

}  // namespace
}  // namespace Quillmarsh::Services::Core::Libs
