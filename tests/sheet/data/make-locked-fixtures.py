#!/usr/bin/python3
"""Writes the password-protected workbooks of the reader tests.

LibreOffice saves a one-sheet workbook with the password "secret" as
  ods/locked-office.ods    an OpenDocument package whose parts are encrypted
  xlsx/locked-office.xlsx  an encrypted Excel 2007+ package (an OLE container)
and this script copies the first as
  ods/locked-office-plain-last.ods
with its manifest's plain entry for the package itself ("/") moved to the
manifest's end, so that the manifest ends with an entry that is not
encrypted.

Needs LibreOffice and its Python bridge, which only the machine that makes
the fixtures has; CI only reads the committed files:
  apt-get install -y --no-install-recommends libreoffice-calc-nogui python3-uno
Run it from anywhere:  /usr/bin/python3 tests/sheet/data/make-locked-fixtures.py
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import zipfile

import uno
from com.sun.star.beans import NamedValue, PropertyValue

HERE = os.path.dirname(os.path.abspath(__file__))
PIPE = 'tallowin_locked_%d' % os.getpid()


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def named(name, value):
    v = NamedValue()
    v.Name = name
    v.Value = value
    return v


def connect(work):
    env = dict(os.environ, HOME=os.path.join(work, 'home'))
    os.makedirs(env['HOME'])
    office = subprocess.Popen(['soffice', '--headless', '--invisible', '--norestore', '--nologo',
                               '--accept=pipe,name=%s;urp;' % PIPE], env=env, start_new_session=True,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
    for _ in range(120):
        try:
            context = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % PIPE)
            return office, context.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', context)
        except Exception:  # not listening yet
            time.sleep(0.5)
    os.killpg(office.pid, signal.SIGKILL)
    raise SystemExit('LibreOffice did not answer within 60 s')


def save_locked(desktop, work):
    doc = desktop.loadComponentFromURL('private:factory/scalc', '_blank', 0, (prop('Hidden', True),))
    sheet = doc.Sheets.getByIndex(0)
    sheet.Name = 'Locked'
    sheet.getCellByPosition(0, 0).String = 'id'
    sheet.getCellByPosition(1, 0).String = 'name'
    sheet.getCellByPosition(0, 1).Value = 1
    sheet.getCellByPosition(1, 1).String = 'Ann'
    made = {}
    # The OpenDocument filter takes the password itself; the Excel 2007+
    # filter encrypts with what its encryption data names.
    ooxml = uno.Any('[]com.sun.star.beans.NamedValue',
                    (named('OOXPassword', 'secret'), named('CryptoType', 'Standard')))
    for name, filter_name, secret in (('locked-office.ods', 'calc8', prop('Password', 'secret')),
                                      ('locked-office.xlsx', 'Calc MS Excel 2007 XML', prop('EncryptionData', ooxml))):
        path = os.path.join(work, name)
        doc.storeToURL(uno.systemPathToFileUrl(path), (prop('FilterName', filter_name), secret))
        made[name] = path
    doc.close(True)
    return made


def plain_last(source, target):
    """The package again, its manifest ending with the plain entry "/"."""
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, 'w') as zout:
        for info in zin.infolist():
            data = zin.read(info.filename)
            if info.filename == 'META-INF/manifest.xml':
                text = data.decode('utf-8')
                root = re.search(r'<manifest:file-entry [^>]*manifest:full-path="/"[^>]*/>', text)
                if not root:
                    raise SystemExit('no plain entry "/" in the manifest')
                text = text.replace(root.group(0), '', 1)
                text = text.replace('</manifest:manifest>', root.group(0) + '</manifest:manifest>')
                data = text.encode('utf-8')
            zout.writestr(info, data, compress_type=info.compress_type)


def main():
    work = tempfile.mkdtemp()
    office = None
    try:
        office, desktop = connect(work)
        made = save_locked(desktop, work)
        try:
            desktop.terminate()
        except Exception:  # the bridge goes with the office
            pass
        office.wait(timeout=60)
        office = None
        shutil.copy(made['locked-office.ods'], os.path.join(HERE, 'ods', 'locked-office.ods'))
        shutil.copy(made['locked-office.xlsx'], os.path.join(HERE, 'xlsx', 'locked-office.xlsx'))
        plain_last(made['locked-office.ods'], os.path.join(HERE, 'ods', 'locked-office-plain-last.ods'))
    finally:
        if office:
            os.killpg(office.pid, signal.SIGKILL)
        shutil.rmtree(work, ignore_errors=True)


main()
