#pragma once
// The number of rows a database reader fetches at a time: config.ini
// "DBRead" "ReadBuffer", else "Unload" "ReadBuffer", else 50.
class TDBReadSettings {
public:
  // Read once at start-up.
  static void Load();
  static int ReadBuffer();
  static void SetReadBuffer(int rows);
};
