#!/usr/bin/env python3
"""Packs the VS Code extension as a .vsix: a zip that holds the extension's folder under
"extension/", its manifest (extension.vsixmanifest, read from package.json) and the content
types of its files ([Content_Types].xml). Every entry has a fixed time, so the same input gives
the same bytes.

Usage: make-vsix.py EXTENSION_FOLDER OUTPUT.vsix
The folder holds package.json, the extension's files and node_modules/ with its run-time
dependencies (npm ci --omit=dev)."""
import json
import os
import sys
import zipfile
from xml.sax.saxutils import escape, quoteattr

FIXED_TIME = (1980, 1, 1, 0, 0, 0)
# Files of the folder that are no part of the installed extension.
LEFT_OUT = {"package-lock.json", ".package-lock.json"}
CONTENT_TYPES = {".json": "application/json", ".js": "application/javascript", ".md": "text/markdown",
                 ".txt": "text/plain", ".vsixmanifest": "text/xml", ".xml": "text/xml"}


def manifest(package):
    engine = package["engines"]["vscode"]
    return f"""<?xml version="1.0" encoding="utf-8"?>
<PackageManifest Version="2.0.0" xmlns="http://schemas.microsoft.com/developer/vsx-schema/2011" xmlns:d="http://schemas.microsoft.com/developer/vsx-schema-design/2011">
  <Metadata>
    <Identity Language="en-US" Id={quoteattr(package["name"])} Version={quoteattr(package["version"])} Publisher={quoteattr(package["publisher"])} />
    <DisplayName>{escape(package["displayName"])}</DisplayName>
    <Description xml:space="preserve">{escape(package["description"])}</Description>
    <Categories>{escape(",".join(package.get("categories", [])))}</Categories>
    <GalleryFlags>Public</GalleryFlags>
    <Properties>
      <Property Id="Microsoft.VisualStudio.Code.Engine" Value={quoteattr(engine)} />
      <Property Id="Microsoft.VisualStudio.Code.ExtensionDependencies" Value="" />
      <Property Id="Microsoft.VisualStudio.Code.ExtensionPack" Value="" />
      <Property Id="Microsoft.VisualStudio.Code.ExtensionKind" Value="workspace" />
      <Property Id="Microsoft.VisualStudio.Code.LocalizedLanguages" Value="" />
    </Properties>
    <License>extension/LICENSE.txt</License>
  </Metadata>
  <Installation>
    <InstallationTarget Id="Microsoft.VisualStudio.Code" />
  </Installation>
  <Dependencies />
  <Assets>
    <Asset Type="Microsoft.VisualStudio.Code.Manifest" Path="extension/package.json" Addressable="true" />
    <Asset Type="Microsoft.VisualStudio.Services.Content.License" Path="extension/LICENSE.txt" Addressable="true" />
  </Assets>
</PackageManifest>
"""


def content_types(names):
    extensions = sorted({os.path.splitext(n)[1].lower() for n in names if os.path.splitext(n)[1]})
    rows = "".join(f'<Default Extension="{e}" ContentType="{CONTENT_TYPES.get(e, "application/octet-stream")}" />'
                   for e in extensions)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
            f'content-types">{rows}</Types>\n')


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, output = sys.argv[1], sys.argv[2]
    with open(os.path.join(folder, "package.json"), encoding="utf-8") as f:
        package = json.load(f)
    for needed in ("vscode-languageclient",):
        if not os.path.isfile(os.path.join(folder, "node_modules", needed, "package.json")):
            sys.exit(f"make-vsix.py: node_modules/{needed} is missing (run npm ci --omit=dev first)")
    files = {}
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(root, name)
            relative = os.path.relpath(full, folder).replace(os.sep, "/")
            if name in LEFT_OUT or relative.startswith("node_modules/.bin/"):
                continue
            with open(full, "rb") as f:
                files["extension/" + relative] = f.read()
    if "extension/LICENSE.txt" not in files:
        sys.exit("make-vsix.py: the extension has no LICENSE.txt")
    files["extension.vsixmanifest"] = manifest(package).encode()
    entries = [("[Content_Types].xml", content_types(files).encode())] + sorted(files.items())
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
