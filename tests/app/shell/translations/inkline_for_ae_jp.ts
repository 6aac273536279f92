<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="jp">
<context>
    <name>Fixture</name>
    <message>
        <source>Hello</source>
        <translation>Konnichiwa</translation>
    </message>
</context>
</TS>
