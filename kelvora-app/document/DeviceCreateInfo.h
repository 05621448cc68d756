#pragma once
// The creation record of a data source. The document keeps a template with
// the application's words filled in; every device owns a copy of it with a
// source handle of its own.

#include "core/MessageTarget.h"

namespace DM {
class SourceRef;
}
class IKelvoraDocument;

struct DeviceCreateInfo {
    // The stored source the device records into; null in the document's template.
    DM::SourceRef* source = nullptr;
    // The application's user-interface thread object (opaque to devices).
    void* uiThread = nullptr;
    // The main window; the document's view-update requests are sent there too.
    HWND mainWindow = nullptr;
    IKelvoraDocument* document = nullptr;
    void* reserved = nullptr;
};
