#pragma once
// Adds the session object factory, the session manager and the batch-file
// creator, and owns the singleton's lifetime: Run frees it.
#include "DataApp.h"

class TSessionObjectFactory;
class TSessionManager;
class TBatchFileCreator;

class TConvertApp : public TDataApp {
public:
  ~TConvertApp() override;
  // The singleton as TConvertApp; raises "TConvertApp not create." when none exists.
  static TConvertApp* Instance();

  // Runs the inherited Run, then frees the singleton: the object is gone
  // when this returns or raises.
  int Run() override;

  virtual void InitConvert() = 0;
  virtual void DoneConvert() = 0;
  virtual void CreateSessionObjectFactory() = 0;
  virtual bool UseStandardDateTimeText() const { return false; }

  TSessionObjectFactory* GetSessionObjectFactory() const { return FSessionObjectFactory.get(); }
  TSessionManager* GetSessionManager() const { return FSessionManager.get(); }
  TBatchFileCreator* GetBatchFileCreator() const { return FBatchFileCreator.get(); }

protected:
  // Construction aborts silently (EAbort) when a singleton already exists.
  TConvertApp();
  // The construction sequence; the product class calls it from its own
  // creation, once the whole object exists (virtual calls need that).
  void Construct();
  // Publishes the process-wide globals of the upper layers (those of this
  // layer are in AppGlobals.h).
  virtual void PublishGlobals() {}
  virtual TOwned<TBatchFileCreator> NewBatchFileCreator() = 0;
  virtual TOwned<TSessionManager> NewSessionManager(TBatchFileCreator* batchFileCreator) = 0;

  TOwned<TSessionObjectFactory> FSessionObjectFactory = NoOwned<TSessionObjectFactory>();
  TOwned<TSessionManager> FSessionManager = NoOwned<TSessionManager>();
  TOwned<TBatchFileCreator> FBatchFileCreator = NoOwned<TBatchFileCreator>();
};
