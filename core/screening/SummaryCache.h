#pragma once

class Database;

// Every screening scans the fund summary more than once. Pages are decrypted as they are read, so a
// page cache that holds the whole summary (up to 64 MiB) lets every scan after the first read memory.
// The setting lives and dies with the connection. Returns false when the connection refused it.
bool holdSummaryInCache(Database& db);
