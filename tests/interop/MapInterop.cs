// Reads level maps with the platform's XML serialiser (System.Xml.Serialization on Mono), with
// the map records declared as the game declares them, and prints what it read: one line per
// map, then one per piece. A map it cannot read ends the program with status 1.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Xml.Serialization;

public struct Vector3 { public float x; public float y; public float z; }

public struct Quaternion {
    public float x; public float y; public float z; public float w;
    public Vector3 eulerAngles;
}

public class PieceData {
    [XmlElement("p")] public Vector3 position;
    [XmlElement("r")] public Quaternion rotation;
    [XmlElement("n")] public string name;
    [XmlElement("t")] public float transitTime;
}

[XmlRoot("LevelData")]
public class LevelData {
    [XmlElement("FinishTime")] public float totalTransitTime;
    [XmlArray("Pieces"), XmlArrayItem("ps")] public List<PieceData> Pieces = new List<PieceData>();
}

public static class MapInterop {
    static string Num(float f) {
        if (float.IsPositiveInfinity(f)) return "+inf";
        if (float.IsNegativeInfinity(f)) return "-inf";
        if (float.IsNaN(f)) return "nan";
        return f.ToString("R", CultureInfo.InvariantCulture);
    }

    public static int Main(string[] args) {
        var serializer = new XmlSerializer(typeof(LevelData));
        foreach (string file in args) {
            LevelData map;
            try {
                using (var reader = File.OpenText(file)) map = (LevelData)serializer.Deserialize(reader);
            } catch (Exception e) {
                string why = e.InnerException != null ? e.InnerException.Message : e.Message;
                Console.WriteLine(Path.GetFileName(file) + ": unreadable: " + why.Replace('\n', ' '));
                return 1;
            }
            Console.WriteLine(Path.GetFileName(file) + ": " + map.Pieces.Count + " pieces");
            foreach (PieceData p in map.Pieces)
                Console.WriteLine("  " + p.name + " " + Num(p.position.x) + " " + Num(p.position.y) + " " +
                                  Num(p.position.z) + " " + Num(p.rotation.w));
        }
        return 0;
    }
}
