/*
 * Creates the one settings object on the first call; later calls return the same object, changes
 * included.
 */
#include "helpers/CipherSettings.h"

TCipherSettings& CipherSettings() {
    static TCipherSettings settings;
    return settings;
}
