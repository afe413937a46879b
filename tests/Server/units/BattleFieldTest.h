#pragma once
// A test on a headless battle field (BattleField.h, seed 7) whose game root is the source
// tree. The tick's path-search time never runs out, whatever else the machine runs: the same
// battle every time.

#include <memory>

#include <gtest/gtest.h>

#include "BattleField.h"
#include "Server/units/UnitPathBudget.h"
#include "support/SampleRoot.h"

namespace battle {

class BattleFieldTest : public testing_support::SampleRootTest {
 protected:
  void SetUp() override {
    SampleRootTest::SetUp();
    m_field = std::make_unique<BattleField>(7u);
    UnitPathBudget::SetClock([] { return 0u; });
  }
  void TearDown() override {
    UnitPathBudget::SetClock(nullptr);
    m_field.reset();
    SampleRootTest::TearDown();
  }

  std::unique_ptr<BattleField> m_field;
};

}  // namespace battle
