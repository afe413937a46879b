// Spells that another library made and launches at a target: a flying one flies from the point
// to the target's position, a chosen one takes the target; anything else is no spell to launch.

#include <string>

#include "Server/player/GFlyMagic.h"
#include "Server/player/GSelectMagic.h"
#include "Server/player/MagicClasses.h"
#include "SpellTestSupport.h"

namespace spells_test {
namespace {

class LaunchTest : public SpellTest {
 protected:
  template <class Spell>
  Spell* Make(const char* className) {
    const int32_t model =
        AddSpellModel((std::string("launched") + className).c_str(), className,
                      "<Model><Properties TargetClasses=\"GUnit\" HorizontalVelocity=\"10\"><Action target=\"enemy\" "
                      "hp=\"- 1.0\"/></Properties></Model>");
    return CreateSpell<Spell>(model, CVector(), -1, 1000);
  }
};

TEST_F(LaunchTest, AFlyingSpellFliesFromThePointToTheTargetAndAChosenOneTakesTheTarget) {
  GUnit* target = AddUnit(4, CVector(20.0f, 5.0f, 0.0f), nullptr);
  const CVector from(1.0f, 2.0f, 10.0f);

  GFlyMagic* flying = Make<GFlyMagic>("GFlyMagic");
  ASSERT_NE(flying, nullptr);
  EXPECT_TRUE(LaunchSpellAt(*flying, from, *target));
  EXPECT_FLOAT_EQ(flying->StartPos.z, 10.0f);
  EXPECT_FLOAT_EQ(flying->TargetPos.x, 20.0f);
  EXPECT_FLOAT_EQ(flying->TargetPos.y, 5.0f);

  GSelectMagic* chosen = Make<GSelectMagic>("GSelectMagic");
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(LaunchSpellAt(*chosen, from, *target));
  EXPECT_EQ(chosen->ObjIDs, std::vector<int32_t>{target->m_ObjID});

  EXPECT_FALSE(LaunchSpellAt(*target, from, *target));
}

}  // namespace
}  // namespace spells_test
