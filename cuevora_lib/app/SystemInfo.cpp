#include "app/SystemInfo.h"

SystemInfo& systemInfo() {
    static SystemInfo info;
    return info;
}
