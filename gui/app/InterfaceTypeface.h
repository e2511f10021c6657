#pragma once
// The interface's typeface (Lato), built into the program's resources, registered with Qt's font
// database before the interface loads; the interface names its family.
void RegisterInterfaceTypeface();
