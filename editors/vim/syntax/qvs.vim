" Vim syntax file
" Language:    Quorvel scripts (.qvs), as run by QVLC
" Maintainer:  the QVLC authors
" License:     MIT
"
" The language is line-oriented and lenient, so every item looks at the shape of one line, never at
" the block it stands in: include files are spliced into any block (a file of declarations is included
" inside $VAR), so a line must read the same wherever it stands. What is a comment follows the way
" the program cleans a script:
"   - "#" in the raw first column makes the whole line a comment (the #PROJECT header too);
"   - after the indentation, a line that begins with "/*" opens a block comment (even when it ends
"     with "*/" itself), which the first later line that begins with "*/", or that ends with "*/"
"     before any ";" or "{", closes; a line that begins with "*", or that ends with "*/", is removed
"     on its own;
"   - everything after the first ";" or "{" of a line is a remark.
" Where several items match at the same place Vim takes the one defined last, so the general line
" shapes come first and the comments, which win over everything, come last.

if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

syn case match
" Block comments span lines and a "*/" ends one only at the start or end of a line: read from the top.
syn sync fromstart

" Everything after the first ";" or "{" of a line.
syn match qvsRemark /\%(^[^;{]*[;{]\)\@<=.*/

" name=value as Type;  The name runs to the last "=", the type follows " as ".
syn match qvsDeclaration /^\s*\zs[^ \t$}!*;{][^;{]*=[^;{]*[;{]\=/ transparent contains=qvsVariable,qvsType
syn match qvsVariable /\%(^\s*\)\@<=[^ \t][^;{]*\ze=/ contained nextgroup=qvsDeclEquals
syn match qvsDeclEquals /=/ contained nextgroup=qvsDeclBlank,qvsReference,qvsString,qvsDeclNumber
" A declaration's value may be a reference after one blank too: name= $ref;
syn match qvsDeclBlank / \ze\$/ contained nextgroup=qvsReference
syn match qvsDeclNumber / *[-+]\=\%(0[xX]\x\+\|[xX]\x\+\|\d\+\)\ze\%(;\| as [^;{]*;\)/ contained
syn match qvsType /\%( as \)\@<=[^;{ ]\+\ze;/ contained

" Values: the first character decides. A reference ($name, $system.datetime.date, $math.sqrt(16)), a
" quoted text (the first and last character are dropped), or a literal; an integer property also
" reads decimal and 0x/x hexadecimal numbers.
syn match qvsReference /\$[[:alnum:]_.!]*/ contained nextgroup=qvsArguments
syn region qvsArguments matchgroup=qvsDelimiter start=/(/ end=/)/ oneline contained contains=qvsArgReference,qvsArgNumber
syn match qvsArgReference /\$[[:alnum:]_.!]*/ contained
syn match qvsArgNumber /[-+]\=\d\+\%([.,]\d\+\)\=\%([eE][-+]\=\d\+\)\=/ contained
" A quoted text without its closing quote before the cut is still one: the last character goes.
syn match qvsString /"[^;{]*"\|'[^;{]*'\|["'][^;{]*/ contained
syn match qvsNumber / *[-+]\=\%(0[xX]\x\+\|[xX]\x\+\|\d\+\)\ze;/ contained

" property NAME=VALUE;  The name runs to the first "=", with an optional + * or ** prefix.
syn match qvsPropertyKeyword /^\s*\zsproperty / nextgroup=qvsPropertyName
syn match qvsPropertyName /[^=;{]\+/ contained nextgroup=qvsPropertyEquals
syn match qvsPropertyEquals /=/ contained nextgroup=qvsReference,qvsString,qvsNumber

" System variables: exact names, no blanks around "=", and a value that is never evaluated, so "$" is
" a hexadecimal prefix there: __FORMCOLOR__=$F0F0F0;
syn match qvsSystemVariable /^\s*\zs\%(__SYSMSG__\|__HINTCOLORINT__\|__HINTTIME__\|__FORM3DSTYLE__\|__FORMCOLOR__\|__APPLICATIONTITLE__\)\ze=/ nextgroup=qvsSystemEquals
syn match qvsSystemEquals /=/ contained nextgroup=qvsHexNumber,qvsNumber,qvsString
syn match qvsHexNumber /\$\x\+\ze;/ contained

" create KIND [Name]; and new KIND [Name];  (keyword and kind word in any letter case)
syn match qvsCreate /^\s*\zs\c\%(create\|new\) / nextgroup=qvsKind,qvsUnknownKind
syn match qvsUnknownKind /[^ \[;{]\+/ contained nextgroup=qvsCreateName skipwhite
syn match qvsKind /\c\%(form\|label\|tlabel\|sysmemo\)\ze\%([ \[;{]\|$\)/ contained nextgroup=qvsCreateName skipwhite
syn match qvsCreateName /\[[^\];{]*\]/ contained contains=qvsObjectName
syn match qvsObjectName /\%(\[\)\@<=[^\];{]\+/ contained

" An object block (or code unit): Name {
syn match qvsObjectName /^\s*\zs[A-Za-z_][A-Za-z0-9_]*\ze {/

" Lines of an object block besides properties: event NAME; file PATH; load KEYWORD; clear;
" The keyword must end there, so that a declaration such as filename=... stays one.
syn match qvsStatement /^\s*\zs\%(event\|file\|load\|clear\)\ze\%([ ;{]\|$\)/
syn match qvsConstant /\%(^\s*load \)\@<=\%(__NATIVECODE__\|__LINKEDCODE__\)\ze;/

" Block openers: "$", the name, one blank, "{". Other "$" lines open blocks that do nothing.
syn match qvsUnknownSection /^\s*\zs\$[^;{]*[;{]\=/
syn match qvsSection /^\s*\zs\%(\$\%(VAR\|ITEMS\|OBJECTS\|OBJECT\|CODE\|FORM\|USES\) {\|\$OBJECTS{\|\$SHOWFORM;\)/
syn match qvsSection /^\s*\zs}/
syn match qvsReset /^\s*\zs!/

" $INCLUDE { (in "FILE"); ... } up to the first line that begins with "}".
syn region qvsInclude matchgroup=qvsSection start=/^\s*\zs\$INCLUDE[^;{]*[;{]\=/ end=/^\s*\zs}/
      \ contains=qvsRemark,qvsIncludeKeyword,qvsString,qvsStarComment,qvsEndComment,qvsBlockComment,qvsComment
syn match qvsIncludeKeyword /\<in \ze"/ contained

" script NAME;  in the first column, the keyword in any letter case.
syn match qvsScript /^\cscript/ nextgroup=qvsNamespace
syn match qvsNamespace /[^;{]*/ contained

" Comments last: they win over every line shape above.
syn match qvsStarComment /^\s*\zs\*.*/
" After the indentation, as the block comment's opener: on an opener line that ends with "*/" the
" block comment, defined later, must win.
syn match qvsEndComment /^\s*\zs[^ \t;{][^;{]*\*\/$/
" A "#" line is gone before block comments are looked for, so it never closes one. The opener
" line is read to its end before the closer is looked for: "/* c */" on one line does not close
" itself, and a comment never closed runs to the end of the file.
syn region qvsBlockComment start=/^\s*\zs\/\*.*$/ end=/^\s*\*\/.*$\|^[^#;{][^;{]*\*\/$/
syn match qvsComment /^#.*/
syn match qvsHeader /^#PROJECT\>/ nextgroup=qvsHeaderFields
syn match qvsHeaderFields /.*/ contained contains=qvsHeaderField,qvsHeaderString
syn match qvsHeaderField /\<\%(REF\|VERSION\|VER\)\ze=/ contained
syn match qvsHeaderString /"[^"]*"/ contained

hi def link qvsRemark          Comment
hi def link qvsComment         Comment
hi def link qvsStarComment     qvsComment
hi def link qvsEndComment      qvsComment
hi def link qvsBlockComment    qvsComment
hi def link qvsHeader          PreProc
hi def link qvsHeaderFields    PreProc
hi def link qvsHeaderField     Identifier
hi def link qvsHeaderString    String
hi def link qvsScript          Statement
hi def link qvsNamespace       Identifier
hi def link qvsSection         Keyword
hi def link qvsUnknownSection  Error
hi def link qvsReset           Special
hi def link qvsIncludeKeyword  Keyword
hi def link qvsCreate          Statement
hi def link qvsKind            Type
hi def link qvsUnknownKind     Todo
hi def link qvsObjectName      Function
hi def link qvsPropertyKeyword Statement
hi def link qvsPropertyName    Identifier
hi def link qvsStatement       Statement
hi def link qvsConstant        Constant
hi def link qvsSystemVariable  Special
hi def link qvsVariable        Identifier
hi def link qvsType            Type
hi def link qvsReference       PreProc
hi def link qvsArgReference    qvsReference
hi def link qvsDelimiter       Delimiter
hi def link qvsString          String
hi def link qvsNumber          Number
hi def link qvsDeclNumber      qvsNumber
hi def link qvsArgNumber       qvsNumber
hi def link qvsHexNumber       Number

let b:current_syntax = 'qvs'
let &cpo = s:cpo_save
unlet s:cpo_save
