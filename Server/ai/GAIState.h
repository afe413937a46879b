#pragma once
// GAIState: the AI of one unit or troop. Orders arrive in a command list; two stacks of active
// states run the object's decision matrix (stack 2, the outer level) and the sub-matrix of the
// outer top state (stack 1, the inner level); each level has a message queue. AIAction runs
// one step per tick: it raises the current command's signal, or asks the top state's function
// for one, moves the stacks through the matrix and advances the command list.
//
// The command list's open switch (commands are appended instead of replacing the list) is
// the m_OpenQueue of GAIStateBase, which the objects' StackOpen and StackClose set.

#include <cstdint>
#include <vector>

#include "Server/ai/AIMatrix.h"
#include "Server/gameserver/GAIStateBase.h"
#include "Server/param/GAIParam.h"
#include "core/stringvok.h"

class GObj;
class XmlDocument;
class XmlNode;

// A command id n below 16 raises the signal bound to slot Sn of its level's matrix; id 17
// starts the list again from its first command.
constexpr int32_t AI_COMMAND_LOOP = 17;
constexpr int32_t AI_MESSAGE_IDS = 16;

struct AIStackElement {
  void SaveToXML(XmlDocument* document, XmlNode* element) const;
  void LoadFromXML(XmlDocument* document, XmlNode* element);

  // Into the matrix of the element's level.
  int32_t State = 0;
  std::vector<GAIParam> Params;
};

// A command or a message.
struct AICommand {
  void SaveToXML(XmlDocument* document, XmlNode* element) const;
  void LoadFromXML(XmlDocument* document, XmlNode* element);

  int32_t ID = 0;
  // 1: the entry leaves the command list when it finishes (an inserted command).
  int32_t Remove = 0;
  std::vector<GAIParam> Params;
};

class GAIState : public GAIStateBase {
 public:
  // The AI state of the object, null when it has none (or one of another kind).
  static GAIState* Of(GObj* object);

  // One step; without a matrix nothing happens.
  void AIAction(float dt, int32_t updateMode, GObj* object);
  // The matrix of that entry of the AI manager's list; none for an index outside it.
  void SetMatrix(uint32_t matrixIndex);
  void SetMatrix(const AIMatrix* matrix) { m_Matrix = matrix; }
  const AIMatrix* GetMatrix() const { return m_Matrix; }

  // Undefined parameters are left out, so a defined param2 may become parameter 1.
  void PushCommand(int32_t id, const GAIParam& param1, const GAIParam& param2, const GAIParam& param3) override;
  // Puts the command before the current one and makes it current; it leaves the list when it
  // finishes, so the interrupted command runs again. A command equal to the current one only
  // starts that one again.
  void InsertCommand(int32_t id, const GAIParam& param1, const GAIParam& param2, const GAIParam& param3);
  // Queues a message for the inner level.
  void PushMessage(const AICommand& message) { m_Messages1.push_back(message); }
  void SetState2Param(int32_t n, const GAIParam& value);
  void SetState1Param(int32_t n, const GAIParam& value);

  CStr GetState2Name() const;
  CStr GetState1Name() const;
  CStr GetDebugText() const;
  // The sub-matrix of the outer top state, null when there is none.
  const AIMatrix* GetSubMatrix() const;

  // The whole state in the element "AI" the owner made. Load expects a fresh state whose
  // matrix is set: stack elements naming no state of their level's matrix are dropped and
  // a current index outside the list by more than one is set to the list's end, each with a
  // log line.
  void Save(XmlDocument* document, XmlNode* element) const;
  void Load(XmlDocument* document, XmlNode* element);

  // Empties the lists, stacks and queues and clears the flags; the matrix stays.
  void Reset();

  bool IsCommandStackOpen() const { return m_OpenQueue; }

  // Every step reads the first fields: they stay together, ahead of the rest.
 public:
  static constexpr std::size_t kMaxStackDepth = 64;

 private:
  const AIMatrix* m_Matrix = nullptr;
  bool m_StackFullWarned = false;

 public:
  int32_t m_CurCommand = 0;
  bool m_CommandProcessed = false;
  bool m_StateStack2Changed = false;
  std::vector<AIStackElement> m_Stack2;
  std::vector<AICommand> m_Commands;
  std::vector<AICommand> m_Messages2;
  std::vector<AIStackElement> m_Stack1;
  std::vector<AICommand> m_Messages1;

 private:
  // Step parts; each answers the signal to move on, AI_NONE when none.
  uint32_t RaiseCommand(GObj* object);
  uint32_t AskOuterState(GObj* object);
  static uint32_t DrainMessages(std::vector<AICommand>& queue, const AIMatrix& matrix, GObj* object);
  void OuterTransition(uint32_t signal, GObj* object);
  void InnerLevel(GObj* object);
  void InnerTransition(const AIMatrix& subMatrix, uint32_t signal, GObj* object);
  void AdvanceCommand();
  // Replaces the stack, or pushes onto it, with the cell's targets, the first one on top. A
  // push beyond kMaxStackDepth (a state that pushes itself) is refused, once with a log line.
  void ApplyCell(const AICell& cell, std::vector<AIStackElement>& stack, GObj* object);
  void WarnStackFull(GObj* object);
  static std::vector<GAIParam> Evaluate(const std::vector<int32_t>& functions, GObj* object);
  // The function's answer as a number; 0 for a function index outside the registry.
  static int32_t CallForInt(uint32_t function, GObj* object);
  void WarnUnsupported(int32_t id, GObj* object) const;
  // The object's name and model name, for log lines.
  static CStr Describe(GObj* object);
  bool IsCurrentInList() const;

  void DropBadStates(std::vector<AIStackElement>& stack, const AIMatrix* matrix, const char* level);
};
