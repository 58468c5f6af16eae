// The code editor's colouring: one tokeniser per syntax, each painting its
// token types with theme colours.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class JSCodeTokeniser : public juce::CodeTokeniser
{
public:
    int readNextToken(juce::CodeDocument::Iterator &source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

class JSONCodeTokeniser : public juce::CodeTokeniser
{
public:
    int readNextToken(juce::CodeDocument::Iterator &source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

// A collection's text: JSON's tokens, with the index before the comma as the key.
class CollCodeTokeniser : public juce::CodeTokeniser
{
public:
    int readNextToken(juce::CodeDocument::Iterator &source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

class ExprCodeTokeniser : public juce::CodeTokeniser
{
public:
    int readNextToken(juce::CodeDocument::Iterator &source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
    static void addFunctionName(const char *name, bool user);
};

class ZovLuaCodeTokeniser : public juce::LuaTokeniser
{
public:
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
    static void addFunctionName(const char *name, bool user);
};

class ZovCPlusPlusCodeTokeniser : public juce::CPlusPlusCodeTokeniser
{
public:
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};
