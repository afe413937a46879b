/*
 * Checks the texts and bit depths that the D3D name helpers return, table by table. Formats lose
 * their prefix, results keep their full symbolic name, and values without an entry become
 * "unknown". The depth helper answers for back buffer formats and gives 0 for the depth-stencil
 * format tried here.
 */
#include "brantor/D3dNames.h"

#include <gtest/gtest.h>

namespace {

TEST(D3dNames, FormatsAreNamedWithoutTheirPrefix) {
  const struct {
    d3d::Format format;
    const char* name;
  } kCases[] = {{d3d::FMT_X8R8G8B8, "X8R8G8B8"}, {d3d::FMT_R5G6B5, "R5G6B5"}, {d3d::FMT_D24S8, "D24S8"},
                {d3d::FMT_D16_LOCKABLE, "D16_LOCKABLE"}, {d3d::FMT_INDEX16, "INDEX16"}, {d3d::FMT_DXT2, "DXT2"},
                {d3d::FMT_UYVY, "UYVY"}, {d3d::FMT_UNKNOWN, "unknown"}, {static_cast<d3d::Format>(999), "unknown"}};
  // The streamed value tells which row of the table failed.
  for (const auto& c : kCases) EXPECT_STREQ(getD3dFmtStr(c.format).c_str(), c.name) << c.format;
}

TEST(D3dNames, ResultsAreNamedAndOthersUnknown) {
  const struct {
    d3d::Result result;
    const char* name;
  } kCases[] = {{d3d::OK, "D3D_OK"},
                {d3d::ERR_OUTOFMEMORY, "E_OUTOFMEMORY"},
                {d3d::ERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
                {d3d::ERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
                {d3d::ERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
                {d3d::ERR_INVALIDMESH, "D3DXERR_INVALIDMESH"},
                {d3d::ERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
                {d3d::ERR_DEVICELOST, "unknown"}};
  // The last row is a genuine result code, so "unknown" does not prove that a code is invalid.
  for (const auto& c : kCases) EXPECT_STREQ(getD3dErrorStr(c.result).c_str(), c.name) << c.result;
}

TEST(D3dNames, BackBufferFormatsHaveTheirDepth) {
  // R8G8B8 counts as 32 bits, not the 24 its channels add up to.
  EXPECT_EQ(getD3dFmtBits(d3d::FMT_R8G8B8), 32);
  EXPECT_EQ(getD3dFmtBits(d3d::FMT_X8R8G8B8), 32);
  EXPECT_EQ(getD3dFmtBits(d3d::FMT_R5G6B5), 16);
  EXPECT_EQ(getD3dFmtBits(d3d::FMT_X4R4G4B4), 16);
  EXPECT_EQ(getD3dFmtBits(d3d::FMT_D24S8), 0);
}

}  // namespace
