#pragma once
// Path and file-presence helpers over the platform file service. Paths are CP932; "/"
// and "\" both separate folders. Main thread only.
#include <cstddef>

// outFolder := path up to and including its last separator (the whole path when it has
// none). With makeFull the full path (260 bytes) goes to outFullPath, and *outFilePart
// points at its file name, when those are given.
void SplitPath(const char* path, char* outFolder, std::size_t outFolderSize, int makeFull, char* outFullPath,
               const char** outFilePart);
// A special folder by its classic id (5 documents, 26 user data, 35 shared data);
// 1, or 0 and out empty.
int GetShellFolder(int folderId, char* out, std::size_t outSize);
// 1 when the file opens for reading; an empty path gives 0.
int FileExists(const char* path);
int DirectoryExists(const char* path);
// Frees count strings made with new[] and the array itself.
void FreeStringArray(char** array, int count);
