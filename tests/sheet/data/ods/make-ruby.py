#!/usr/bin/python3
"""Writes ruby.ods, a package by hand: LibreOffice Calc keeps no ruby
(furigana) in a cell, so it writes none, but Japanese documents from other
programs hold them, at paragraph level and inside spans.

  make-ruby.py OUT_DIR
"""
import sys
import zipfile

CONTENT = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2">
<office:automatic-styles>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Ruby">
<table:table-row><table:table-cell office:value-type="string"><text:p>Kind</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Text</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Paragraph</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p><text:ruby><text:ruby-base>be</text:ruby-base><text:ruby-text>RUBY</text:ruby-text></text:ruby>ta</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Span</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>in<text:span text:style-name="T1"><text:ruby><text:ruby-base>R</text:ruby-base><text:ruby-text>ANNOTATION</text:ruby-text></text:ruby>span</text:span></text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Japanese</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p><text:ruby><text:ruby-base>漢字</text:ruby-base><text:ruby-text>かんじ</text:ruby-text></text:ruby>の<text:ruby><text:ruby-base>読</text:ruby-base><text:ruby-text>よ</text:ruby-text></text:ruby>み</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>After a span</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">bold</text:span><text:ruby><text:ruby-base>base</text:ruby-base><text:ruby-text>note</text:ruby-text></text:ruby></text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>
'''

MANIFEST = '''<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
'''

with zipfile.ZipFile(sys.argv[1] + '/ruby.ods', 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('META-INF/manifest.xml', MANIFEST, zipfile.ZIP_DEFLATED)
    z.writestr('content.xml', CONTENT, zipfile.ZIP_DEFLATED)
