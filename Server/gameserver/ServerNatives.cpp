/*
 * Gives scripts four global functions, which RegisterServerNatives hands to the script server. A
 * native reads its arguments from the funcStack and answers kDone, or leaves through Refuse with a
 * log line and kRefused. The two coordinate natives share Convert and push a vector as their
 * result. The two cinematic natives set and remove marks on the current GameServer and do nothing
 * when no server exists.
 */
#include "Server/gameserver/ServerNatives.h"

#include <cmath>

#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "core/Log.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"

namespace {

constexpr int kRefused = -1;
constexpr int kDone = 1;
// Object ids are int32; a script's number outside this range names no object.
constexpr float kIdLimit = 2147483648.0f;

int Refuse(const char* native, const char* reason) {
  VOK_LOGF(LOG_INFO, "Error: script function %s: %s; the call is refused", native, reason);
  return kRefused;
}

int Convert(funcStack& stack, const char* native, CVector (*convert)(const CVector&)) {
  // The count is tested first, so m_in[0] is read only when the script passed an argument.
  if (stack.m_numInArgs < 1 || stack.m_in[0].GetType() != ARGTYPE_VECTOR) {
    return Refuse(native, "a vector argument is expected");
  }
  stack.AddOut().SetVector(convert(stack.m_in[0].GetVector()));
  return kDone;
}

int ClientToServerCoord(funcStack& stack) { return Convert(stack, "clientToServerCoord", GObj::ClientToServer); }

int ServerToClientCoord(funcStack& stack) { return Convert(stack, "serverToClientCoord", GObj::ServerToClient); }

// A flag of another kind leaves the children in.
bool WithChildren(const funcArg& flag) {
  switch (flag.GetType()) {
    case ARGTYPE_INT: return flag.GetInt() != 0;
    // Only a positive float sets the flag: -1.0 gives false, while the integer -1 gives true.
    case ARGTYPE_FLOAT: return flag.GetFloat() > 0.0f;
    case ARGTYPE_BOOL: return flag.GetBool();
    default: return true;
  }
}

GObj* ById(int32_t id) {
  GObjContainer* container = GObjContainer::Instance();
  // The lookup takes unsigned ids, so a negative number wraps: -1 searches for 4294967295.
  return container ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr;
}

// False for a number that names no id; the object stays null for every kind that names none.
bool SelectObject(const funcArg& which, GObj*& object) {
  object = nullptr;
  switch (which.GetType()) {
    case ARGTYPE_INT: object = ById(which.GetInt()); return true;
    case ARGTYPE_FLOAT: {
      const float value = which.GetFloat();
      // The range is tested before the cast, because converting a float that does not fit an int32
      // is undefined behaviour. The fraction is then cut off: 12.9 selects the object with id 12.
      if (!std::isfinite(value) || value <= -kIdLimit || value >= kIdLimit) return false;
      object = ById(static_cast<int32_t>(value));
      return true;
    }
    case ARGTYPE_STRING: {
      GObjContainer* container = GObjContainer::Instance();
      const char* name = which.GetString();
      object = container && name ? container->GetEntityByObjName(name) : nullptr;
      return true;
    }
    case ARGTYPE_OBJECT: object = RT_DYNCAST(which.GetObject(), GObj); return true;
    default: return true;
  }
}

int AddToCinematic(funcStack& stack) {
  if (stack.m_numInArgs < 1 || stack.m_numInArgs > 2) {
    return Refuse("AddToCinematic", "an object and at most a flag are expected");
  }
  // A missing flag means with children; the short circuit keeps m_in[1] unread when only one
  // argument came.
  const bool withChildren = stack.m_numInArgs < 2 || WithChildren(stack.m_in[1]);
  GObj* object = nullptr;
  // Only a number that can be no id is refused. A valid id or name that finds nothing leaves
  // object null, and the call ends as done without marking anything.
  if (!SelectObject(stack.m_in[0], object)) return Refuse("AddToCinematic", "the object id is no finite int32");
  GameServer* server = GameServer::Instance();
  if (object && server) server->MarkForCinematic(object, withChildren);
  return kDone;
}

int EndCinematic(funcStack&) {
  if (GameServer* server = GameServer::Instance()) server->RemoveCinematicMarks();
  return kDone;
}

}  // namespace

void RegisterServerNatives(vokScriptServer& server) {
  server.RegisterNative(ClientToServerCoord, "clientToServerCoord", "CVector", "const CVector& clientCoords",
                        "converts client coords --> server coords");
  server.RegisterNative(ServerToClientCoord, "serverToClientCoord", "CVector", "const CVector& serverCoords",
                        "converts server coords --> client coords");
  server.RegisterNative(AddToCinematic, "AddToCinematic", "void", "Object, [bool WithChilds]",
                        "adds object to update list for cinematic state.");
  server.RegisterNative(EndCinematic, "EndCinematic", "void", "void", "Revert Server to normal update mode");
}
