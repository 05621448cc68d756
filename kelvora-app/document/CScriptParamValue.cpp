/*
 * Switching to a different kind clears the number and text but leaves the signal fields as they
 * were.
 */
#include "kelvora-app/document/CScriptParamValue.h"

bool CScriptParamValue::SetKind(int newKind)
{
    if (kind == newKind)
        return false;
    kind = newKind;
    number = 0.0;
    text.clear();
    return true;
}
