/*
 * A pure interface with copying disabled; the objects it creates pass to the caller through
 * unique_ptr.
 */
#pragma once
// Makes sessions and what runs them, by session file.
#include <memory>
#include <string>

// Declaring these types is enough here; code that destroys a returned unique_ptr needs the full
// type.
class TTaskSession;
class TSessionExecutor;
class TOutputer;

class TSessionObjectFactory {
public:
  TSessionObjectFactory() = default;
  virtual ~TSessionObjectFactory() = default;
  TSessionObjectFactory(const TSessionObjectFactory&) = delete;
  TSessionObjectFactory& operator=(const TSessionObjectFactory&) = delete;

  virtual bool IsSessionFile(const std::string& fileName) = 0;
  virtual std::unique_ptr<TTaskSession> OpenSession(const std::string& fileName) = 0;
  virtual std::unique_ptr<TSessionExecutor> NewExecutor(const std::string& fileName) = 0;
  virtual std::unique_ptr<TOutputer> NewOutputer(const std::string& fileName, const std::string& logFile) = 0;
};
