#pragma once

// The embedded browser's sandbox cannot work for the root user, and a browser that fails to start ends
// the whole program without a word. Run as root, Quillmere therefore starts its browser without the
// sandbox and says so once on standard error. Must run before the application object is built.
void startBrowserWithoutSandboxWhenRoot();
