<!-- VOK_SHADER -->
<Ini>
    <Section name="MAPS">
        <Key name="FPS">12</Key>
        <Key name="FRAME">data\tiles\caustic%%.tga</Key>
        <Key name="LOOPED">1</Key>
    </Section>
</Ini>
