#pragma once
// Dialog files: window layouts stored as XML. The top-level element "Prefabs" holds one
// element "Node" for the dialog window; its attributes are the window's (Wnd::ReadFromXmlNode)
// and its nested "Node" elements are child windows created by class name, or read from
// another file with "extern" = "file:node".
//
//   <Prefabs>
//     <Node name="options" class="ModalWnd" org="312.000 184.000 400.000 300.000" caption="^options^">
//       <Node name="ok" class="ButtonWnd" org="..." caption="^ok^" id="1"/>
//     </Node>
//   </Prefabs>
//
// Only window classes may appear: a "class" (or the class an extern reference leads to)
// that is not a kind of Wnd is refused before anything of that class is made, and an extern
// reference that leads back into itself is refused.

#include "core/ref_ptr.h"
#include "core/stringvok.h"

class Wnd;
class XmlDocument;

// Reads the dialog file into an existing window (which keeps its parent): its attributes,
// its name and new child windows. 1 when the file was read (a class other than the window's
// is logged and read anyway; a child that fails is logged and left out), 0 when it could not
// be read.
int LoadExistingDialog(Wnd* wnd, const CStr& path);

// Writes the window and its saved children as a dialog file, replacing the file whole. 1 when
// saved; 0 with a log line, the old file left as it was.
int SaveDialog(Wnd* wnd, const CStr& path);

// The document SaveDialog writes; null when the window could not be written.
ref_ptr<XmlDocument> DialogDocument(Wnd* wnd);
