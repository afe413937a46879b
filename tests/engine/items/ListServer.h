#pragma once
// A server kind for tests: it keeps every item it is given and records what the base and the
// server lists ask of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stringW.h"
#include "engine/app/DataServer.h"

class ListServer final : public DataServer {
 public:
  int AddItem(const char* source, const char* name) override { return AppendItem(source, name); }
  // Records the list and adds its items.
  void Load(std::vector<DataServerPendingItem>& pending) override {
    std::vector<std::string> list;
    for (const DataServerPendingItem& entry : pending) {
      list.push_back(std::string(entry.name.c_str()) + "=" + entry.source.c_str());
      EXPECT_EQ(entry.done, 0);
      AddItem(entry.source.c_str(), entry.name.c_str());
    }
    m_loads.push_back(list);
  }
  int GetInstanceProperty(int, int, void*) override { return 0; }
  int RenderItem(int item, void*) override {
    m_renders.push_back(item);
    m_renderTexts.push_back(m_progressText ? std::u16string(m_progressText->c_str()) : std::u16string());
    return 1;
  }
  int SaveToXml() override { return 1; }
  void EndLoading() override { ++m_endLoadings; }

  std::vector<std::vector<std::string>> m_loads;
  std::vector<int> m_renders;
  std::vector<std::u16string> m_renderTexts;
  int m_endLoadings = 0;
};
