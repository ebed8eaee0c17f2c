#pragma once
// The Qt side of the image file dialogs (imageview/ImageFileDialogs.h): the program's file
// dialog for reading, the image save dialog, the file-exists dialog, the TIFF options and the
// placement dialog of sequence runs.

class CZorvelDoc;

// Installs them; the folder history "DirHistDib" is the document host's.
void InstallQtImageFileDialogs(CZorvelDoc& doc);
