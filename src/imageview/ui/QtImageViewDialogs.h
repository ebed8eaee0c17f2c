#pragma once
// The image views' dialogs on Qt: the raw image dialog (242) for an unknown file.

// Installs them as the image views' dialogs (once; they live for the program).
void InstallQtImageViewDialogs();
