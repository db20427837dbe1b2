#pragma once

// Whether the program runs on Wine rather than Windows: Wine's ntdll exports its version.
bool RunningUnderWine();
