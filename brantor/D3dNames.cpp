/*
 * Turns Direct3D formats and result codes into text for log messages, and some formats into a
 * pixel size in bits. The names come from linear searches through constant tables and the bits
 * from a switch, with nothing kept between calls. A value that is not listed gives "unknown" or 0
 * rather than a failure, so error paths can pass whatever code they got.
 */
#include "brantor/D3dNames.h"

#include <utility>

namespace {

const std::pair<d3d::Format, const char*> kFormatNames[] = {
    {d3d::FMT_R8G8B8, "R8G8B8"},     {d3d::FMT_A8R8G8B8, "A8R8G8B8"},     {d3d::FMT_X8R8G8B8, "X8R8G8B8"},
    {d3d::FMT_R5G6B5, "R5G6B5"},     {d3d::FMT_X1R5G5B5, "X1R5G5B5"},     {d3d::FMT_A1R5G5B5, "A1R5G5B5"},
    {d3d::FMT_A4R4G4B4, "A4R4G4B4"}, {d3d::FMT_R3G3B2, "R3G3B2"},         {d3d::FMT_A8, "A8"},
    {d3d::FMT_A8R3G3B2, "A8R3G3B2"}, {d3d::FMT_X4R4G4B4, "X4R4G4B4"},     {d3d::FMT_A8P8, "A8P8"},
    {d3d::FMT_P8, "P8"},             {d3d::FMT_L8, "L8"},                 {d3d::FMT_A8L8, "A8L8"},
    {d3d::FMT_A4L4, "A4L4"},         {d3d::FMT_V8U8, "V8U8"},             {d3d::FMT_L6V5U5, "L6V5U5"},
    {d3d::FMT_X8L8V8U8, "X8L8V8U8"}, {d3d::FMT_Q8W8V8U8, "Q8W8V8U8"},     {d3d::FMT_V16U16, "V16U16"},
    {d3d::FMT_D16_LOCKABLE, "D16_LOCKABLE"}, {d3d::FMT_D32, "D32"},       {d3d::FMT_D15S1, "D15S1"},
    {d3d::FMT_D24S8, "D24S8"},       {d3d::FMT_D24X8, "D24X8"},           {d3d::FMT_D24X4S4, "D24X4S4"},
    {d3d::FMT_D16, "D16"},           {d3d::FMT_VERTEXDATA, "VERTEXDATA"}, {d3d::FMT_INDEX16, "INDEX16"},
    {d3d::FMT_INDEX32, "INDEX32"},   {d3d::FMT_DXT1, "DXT1"},             {d3d::FMT_DXT2, "DXT2"},
    {d3d::FMT_YUY2, "YUY2"},         {d3d::FMT_DXT3, "DXT3"},             {d3d::FMT_DXT4, "DXT4"},
    {d3d::FMT_DXT5, "DXT5"},         {d3d::FMT_UYVY, "UYVY"},
};

// Codes of Direct3D and of D3DX share this table, because both kinds of call store their result in
// the same place. The order does not matter as long as the values differ.
const std::pair<d3d::Result, const char*> kErrorNames[] = {
    {d3d::OK, "D3D_OK"},
    {d3d::ERR_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {d3d::ERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
    {d3d::ERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {d3d::ERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {d3d::ERR_INVALIDMESH, "D3DXERR_INVALIDMESH"},
    {d3d::ERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
};

}  // namespace

CStr getD3dFmtStr(d3d::Format format) {
  for (const auto& [f, name] : kFormatNames) {
    if (f == format) return CStr(name);
  }
  return CStr("unknown");
}

CStr getD3dErrorStr(d3d::Result result) {
  for (const auto& [r, name] : kErrorNames) {
    if (r == result) return CStr(name);
  }
  return CStr("unknown");
}

// Depth, compressed and palette formats give 0, so test for it before dividing by the result.
// R8G8B8 is grouped with the 32-bit formats.
int getD3dFmtBits(d3d::Format format) {
  switch (format) {
    case d3d::FMT_R8G8B8:
    case d3d::FMT_A8R8G8B8:
    case d3d::FMT_X8R8G8B8:
      return 32;
    case d3d::FMT_R5G6B5:
    case d3d::FMT_X1R5G5B5:
    case d3d::FMT_A1R5G5B5:
    case d3d::FMT_A4R4G4B4:
    case d3d::FMT_X4R4G4B4:
      return 16;
    default:
      return 0;
  }
}
