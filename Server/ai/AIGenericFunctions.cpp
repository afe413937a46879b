/*
 * Reads values off a game object for the AI: its position, its parent and owner ids, and
 * parameters held in its GAIState. The parameter getters share two helpers, one for the current
 * command and one for the tops of the two state stacks, and differ only in the zero-based position
 * they ask for. The owner is found by following parent ids through the object container.
 * Registration hands the functions to the AIManager under the names that decision files use.
 */
#include "Server/ai/AIGenericFunctions.h"

#include "Server/ai/AIManager.h"
#include "Server/ai/GAIState.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"

namespace {

// The one place that bounds a parameter's position, so the getters may ask for a third parameter
// where only one was given.
GAIParam ParamAt(const std::vector<GAIParam>& params, std::size_t n) {
  return n < params.size() ? params[n] : GAIParam();
}

GAIParam CommandParam(GObj* object, std::size_t n) {
  const GAIState* ai = GAIState::Of(object);
  // A negative command index must be ruled out before the cast, which would turn it into a huge
  // position.
  if (!ai || ai->m_CurCommand < 0 || static_cast<std::size_t>(ai->m_CurCommand) >= ai->m_Commands.size()) {
    return GAIParam();
  }
  return ParamAt(ai->m_Commands[static_cast<std::size_t>(ai->m_CurCommand)].Params, n);
}

GAIParam StackParam(GObj* object, bool outer, std::size_t n) {
  const GAIState* ai = GAIState::Of(object);
  if (!ai) return GAIParam();
  // outer selects m_Stack2, which the State2 getters read; the State1 getters read m_Stack1. The
  // last element is the top.
  const std::vector<AIStackElement>& stack = outer ? ai->m_Stack2 : ai->m_Stack1;
  return stack.empty() ? GAIParam() : ParamAt(stack.back().Params, n);
}

}  // namespace

GAIParam AIGetCurPos(GObj* object) {
  GAIParam position;
  if (object) position.SetVector(object->m_Pos);
  return position;
}

GAIParam AIGetCmdParam1(GObj* object) { return CommandParam(object, 0); }
GAIParam AIGetCmdParam2(GObj* object) { return CommandParam(object, 1); }
GAIParam AIGetCmdParam3(GObj* object) { return CommandParam(object, 2); }
GAIParam AIGetState2Param1(GObj* object) { return StackParam(object, true, 0); }
GAIParam AIGetState2Param2(GObj* object) { return StackParam(object, true, 1); }
GAIParam AIGetState2Param3(GObj* object) { return StackParam(object, true, 2); }
GAIParam AIGetState1Param1(GObj* object) { return StackParam(object, false, 0); }
GAIParam AIGetState1Param2(GObj* object) { return StackParam(object, false, 1); }
GAIParam AIGetState1Param3(GObj* object) { return StackParam(object, false, 2); }

GAIParam AIGetParentID(GObj* object) { return GAIParam(object ? object->m_ParentID : -1); }

// Object 7 with parent 4, which itself has parent -1, answers 4. An object without a parent, or
// any object while there is no container, answers its own id.
GAIParam AIGetOwnerID(GObj* object) {
  if (!object) return GAIParam(-1);
  const GObjContainer* container = GObjContainer::Instance();
  GObj* owner = object;
  // A chain that loops back never ends on its own: it is followed at most once per object.
  std::size_t steps = container ? container->GetObjects().size() : 0;
  while (container && owner->m_ParentID != -1 && steps-- > 0) {
    GObj* parent = container->GetEntityByObjID(static_cast<uint32_t>(owner->m_ParentID));
    if (!parent) break;
    owner = parent;
  }
  return GAIParam(owner->m_ObjID);
}

// The position in this table becomes the index as long as the manager's registry is empty, so a
// new function belongs at the end. Registering again keeps the indexes, because RegisterFunction
// finds the names.
void RegisterGenericAIFunctions(AIManager& manager) {
  const struct {
    const char* name;
    AIFunction function;
  } functions[] = {
      {"AIGetCurPos", AIGetCurPos},
      {"AIGetCmdParam1", AIGetCmdParam1},
      {"AIGetCmdParam2", AIGetCmdParam2},
      {"AIGetCmdParam3", AIGetCmdParam3},
      {"AIGetState2Param1", AIGetState2Param1},
      {"AIGetState2Param2", AIGetState2Param2},
      {"AIGetState2Param3", AIGetState2Param3},
      {"AIGetState1Param1", AIGetState1Param1},
      {"AIGetState1Param2", AIGetState1Param2},
      {"AIGetState1Param3", AIGetState1Param3},
      {"AIGetParentID", AIGetParentID},
      {"AIGetOwnerID", AIGetOwnerID},
  };
  for (const auto& entry : functions) manager.RegisterFunction(entry.name, entry.function);
}
