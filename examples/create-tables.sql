CREATE TABLE IF NOT EXISTS customers (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL,
  name TEXT,
  city TEXT,
  amount NUMERIC,
  born TEXT
);
CREATE TABLE IF NOT EXISTS payments (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL,
  name TEXT,
  city TEXT,
  amount NUMERIC,
  born TEXT
);
