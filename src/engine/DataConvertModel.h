#pragma once
// Base of every option model of a session: a model writes its own keys into
// one section of the session file, reads them back, compares itself with
// another model of its class and describes itself for the log. Every save or
// load opens the INI file by itself, so a model can be saved or loaded alone.
#include <string>

class TDataConvertModel {
public:
  TDataConvertModel() = default;
  virtual ~TDataConvertModel() = default;
  TDataConvertModel(const TDataConvertModel&) = delete;
  TDataConvertModel& operator=(const TDataConvertModel&) = delete;

  virtual void SaveToFile(const std::string& fileName, const std::string& section) = 0;
  virtual void LoadFromFile(const std::string& fileName, const std::string& section) = 0;
  // True when the other model is of the same class and holds the same settings.
  virtual bool IsEqual(const TDataConvertModel& other) const = 0;
  // Called right after LoadFromFile, and by the models when their inputs change.
  virtual void AfterLoad() {}
  // "DataConvertModel class " + the class name; subclasses append their lines.
  virtual std::string Describe();
  // The dynamic class name, as descriptions print it.
  std::string ClassName() const;
};
