#pragma once

// The standard warning box: no owner, the system's default caption, OK, warning icon,
// task-modal. Returns MessageBoxA's result once the user has closed it.
int ShowWarning(const char* text);
