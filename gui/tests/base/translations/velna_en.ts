<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AppControllerTest</name>
    <message>
        <source>STR_GREETING</source>
        <translation>Hello</translation>
    </message>
</context>
</TS>
