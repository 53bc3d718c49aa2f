#!/usr/bin/env python3
"""The resources of the Windows programs, read from the executables themselves (a small PE
reader: the section table and the resource tree; Python's standard library has none):
  - the icon: a group icon with every image of res/icon.ico, byte for byte;
  - the version information: the fixed file and product versions and the version strings are the
    project's version (CMakeLists.txt);
  - the manifest: common controls 6, per-monitor-v2 DPI awareness, long-path awareness, and the
    supportedOS entries of Vista, 7 and 8 only (naming 8.1 or 10 would change what GetVersionEx
    tells the script's winver members).
Usage: pe_resources.py SOURCE_DIR PROGRAM.exe...   Exit code 0 when every check holds."""
import re
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def read_resources(path):
    """{type: {name: bytes}} of the executable's first language of each resource."""
    data = open(path, 'rb').read()
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    assert data[pe:pe + 4] == b'PE\0\0', 'not a PE file'
    sections, opt_size = struct.unpack_from('<HxxxxxxxxxxxxH', data, pe + 6)
    opt = pe + 24
    magic = struct.unpack_from('<H', data, opt)[0]
    dirs = opt + (112 if magic == 0x20B else 96)
    rsrc_rva, _ = struct.unpack_from('<II', data, dirs + 2 * 8)
    table = opt + opt_size
    spans = []
    for i in range(sections):
        vsize, vaddr, rsize, raddr = struct.unpack_from('<IIII', data, table + 40 * i + 8)
        spans.append((vaddr, max(vsize, rsize), raddr))

    def offset(rva):
        for vaddr, size, raddr in spans:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raddr
        raise ValueError('address outside every section')

    if rsrc_rva == 0:
        return {}
    base = offset(rsrc_rva)

    def entries(at):
        named, ids = struct.unpack_from('<HH', data, base + at + 12)
        for i in range(named + ids):
            key, target = struct.unpack_from('<II', data, base + at + 16 + 8 * i)
            yield key & 0x7FFFFFFF if not key & 0x80000000 else ('name', key), target

    found = {}
    for rtype, t in entries(0):
        for name, n in entries(t & 0x7FFFFFFF):
            _, leaf = next(entries(n & 0x7FFFFFFF))
            rva, size = struct.unpack_from('<II', data, base + leaf)
            found.setdefault(rtype, {})[name] = data[offset(rva):offset(rva) + size]
    return found


def ico_images(path):
    data = open(path, 'rb').read()
    count = struct.unpack_from('<H', data, 4)[0]
    images = []
    for i in range(count):
        w, h, _, _, _, _, size, at = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        images.append((w or 256, h or 256, data[at:at + size]))
    return images


def project_version(source):
    text = open(source + '/CMakeLists.txt').read()
    return re.search(r'project\(QVLC VERSION ([0-9.]+)', text).group(1)


def version_strings(block):
    """The UTF-16 key/value pairs of a VERSIONINFO's string table."""
    text = block.decode('utf-16-le', 'replace')
    pairs = {}
    for key in ('FileVersion', 'ProductVersion', 'ProductName', 'CompanyName', 'OriginalFilename'):
        m = re.search(key + r'\x00+([^\x00]+)', text)
        if m:
            pairs[key] = m.group(1)
    return pairs


def check_program(path, source, failures):
    def check(what, ok):
        print(('ok    ' if ok else 'FAIL  ') + path.rsplit('/', 1)[-1] + ': ' + what)
        if not ok:
            failures.append(what)

    res = read_resources(path)
    images = ico_images(source + '/res/icon.ico')
    group = res.get(RT_GROUP_ICON, {}).get(1, b'')
    check('a group icon, resource 1', len(group) >= 6)
    if len(group) >= 6:
        count = struct.unpack_from('<H', group, 4)[0]
        sizes = []
        for i in range(count):
            w, h, _, _, _, _, size, icon_id = struct.unpack_from('<BBBBHHIH', group, 6 + 14 * i)
            sizes.append((w or 256, h or 256))
            check('icon image %dx%d is the icon file\'s' % (w, h),
                  res.get(RT_ICON, {}).get(icon_id) == [img for iw, ih, img in images if (iw, ih) == (w or 256, h or 256)][0])
        check('every size of the icon file: %s' % sizes, sorted(sizes) == sorted((w, h) for w, h, _ in images))

    version = project_version(source)
    major, minor = (int(x) for x in (version.split('.') + ['0'])[:2])
    info = res.get(RT_VERSION, {}).get(1, b'')
    at = info.find(struct.pack('<I', 0xFEEF04BD))
    check('version information with a fixed part', at >= 0)
    if at >= 0:
        fms, fls, pms, pls = struct.unpack_from('<IIII', info, at + 8)
        check('file version %d.%d.%d.%d is %s' % (fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF, version),
              (fms, fls) == ((major << 16) | minor, 0))
        check('product version is %s' % version, (pms, pls) == ((major << 16) | minor, 0))
        strings = version_strings(info)
        check('version strings %s' % strings, strings.get('FileVersion') == version and
              strings.get('ProductVersion') == version and strings.get('ProductName') == 'QVLC' and
              strings.get('OriginalFilename', '').lower() == path.rsplit('/', 1)[-1].lower())

    manifest = res.get(RT_MANIFEST, {}).get(1, b'')
    check('a manifest, resource 1', bool(manifest))
    if manifest:
        root = ET.fromstring(manifest)
        every = list(root.iter())
        local = lambda e: e.tag.rsplit('}', 1)[-1]
        deps = [e for e in every if local(e) == 'assemblyIdentity' and e.get('name') == 'Microsoft.Windows.Common-Controls']
        check('common controls 6', len(deps) == 1 and deps[0].get('version') == '6.0.0.0')
        awareness = [e.text for e in every if local(e) == 'dpiAwareness']
        check('per-monitor-v2 DPI awareness first: %s' % awareness,
              len(awareness) == 1 and awareness[0].replace(' ', '').split(',')[0] == 'PerMonitorV2')
        check('long paths', [e.text for e in every if local(e) == 'longPathAware'] == ['true'])
        oses = {e.get('Id').lower() for e in every if local(e) == 'supportedOS'}
        vista, win7, win8 = ('{e2011457-1546-43c5-a5fe-008deee3d3f0}', '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}',
                             '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}')
        check('supportedOS: Vista, 7 and 8, not 8.1 or 10', oses == {vista, win7, win8})


def main():
    source, programs = sys.argv[1], sys.argv[2:]
    failures = []
    for path in programs:
        check_program(path, source, failures)
    return 1 if failures or not programs else 0


if __name__ == '__main__':
    sys.exit(main())
