/*
 * Walks the source key by index, first its values and then its subkeys, copying each one and
 * recursing into every subkey pair it opens and creates.
 */
#include "ui/RegistryCopy.h"

long CopyRegistryKey(plat::ProfileKey& destination, const plat::ProfileKey& source)
{
    DWORD values = 0;
    DWORD subKeys = 0;
    // A source that cannot be queried fails before anything is written.
    long result = source.GetValueCount(values, subKeys);
    if (result != plat::ERROR_SUCCESS)
        return result;

    for (DWORD index = 0;; ++index) {
        std::wstring name;
        plat::ProfileValue value;
        result = source.EnumValue(index, name, value);
        // Enumeration ends on ERROR_NO_MORE_ITEMS. Any other failure is returned at once.
        if (result == plat::ERROR_NO_MORE_ITEMS)
            break;
        if (result == plat::ERROR_SUCCESS)
            result = destination.SetValue(name, value);
        if (result != plat::ERROR_SUCCESS)
            return result;
    }

    for (DWORD index = 0;; ++index) {
        std::wstring name;
        result = source.EnumKey(index, name);
        if (result == plat::ERROR_NO_MORE_ITEMS)
            break;
        plat::ProfileKey sourceSub;
        plat::ProfileKey destinationSub;
        // Each step runs only if every step before it succeeded, so the code returned is the first
        // failing one.
        if (result == plat::ERROR_SUCCESS)
            result = source.OpenSubKey(name, sourceSub);
        if (result == plat::ERROR_SUCCESS)
            result = destination.CreateSubKey(name, destinationSub);
        // A failure deep in the tree fails the whole copy.
        if (result == plat::ERROR_SUCCESS)
            result = CopyRegistryKey(destinationSub, sourceSub);
        if (result != plat::ERROR_SUCCESS)
            return result;
    }
    return plat::ERROR_SUCCESS;
}
