// The stored player record as the platform's formatter sees it. Compiled with
//   mcs -out:Kestrova.exe RecordInterop.cs
// so that the assembly simple name written into the stream is "Kestrova".
//
//   mono Kestrova.exe generate <dir>            writes the golden records (<name>.b64 and <name>.json)
//   mono Kestrova.exe dump <file.b64>           prints every member of a record as JSON
//   mono Kestrova.exe check <file.b64> <expected.json>
//                                               loads a record written by the game and compares every
//                                               member with the expected values; exit 0 when equal
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public enum DriveType { Button = 0, Steering = 1 }

[Serializable]
public enum DriveDirect { Left = 0, Right = 1 }

[Serializable]
public class RemoteConfig
{
    public float DurationBetweenAds;
    public int BaseGold;
    public int CoinGold;
    public int InitGold;
    public int NumberRevive;
    public int StartCar;
    public int ReviveFree;
    public int ShowInterGarage;
    public int ShowInterRoute;
    public int DelayInter;
    public int NumberComplete;
    public bool ShowInter;

    public RemoteConfig()
    {
        DurationBetweenAds = 0f;
        BaseGold = 200;
        CoinGold = 10;
        InitGold = 0;
        NumberRevive = 10;
        StartCar = 1;
        ReviveFree = 0;
        ShowInterGarage = 0;
        ShowInterRoute = 1;
        DelayInter = 0;
        NumberComplete = 5;
        ShowInter = true;
    }
}

[Serializable]
public class LevelModel
{
    public int levelId;
    public string levelName;
    public float goodTime;
    public float bestTime;
    public string environment;
    public int collectibleCoinCount;
    public int successCoinCount;
    public int perfectCoinCount;
    public int checkPointCount;
    public string levelSource;
    public float levelTime;
    public int baseGold;
    public int totalGold;
    public int collectedCoin;
    public long currentTime;
    public int star;
    public int currentStar;
    public bool firstTime;
    public bool unlock;
    public bool current;
    public bool x2Coin;
    public bool magnet;

    public LevelModel()
    {
        levelId = 1;
        levelName = "";
        environment = "";
        levelSource = "";
        firstTime = true;
    }
}

[Serializable]
public class CarModel
{
    public int carId;
    public int price;
    public int key;
    public string thumbnail;
    public string carName;
    public string carSource;
    public float mass;
    public float bonusPassLevel;
    public float speed;
    public float accel;
    public float brake;
    public float grid;
    public string carThumb;
    public List<string> carDes;

    public CarModel(int _carId)
    {
        carId = _carId;
        price = 0;
        key = 0;
        thumbnail = null;
        carName = "";
        carSource = "";
        mass = 800f;
        bonusPassLevel = 0f;
        speed = 200f;
        accel = 200f;
        brake = 200f;
        grid = 200f;
        carThumb = "";
        carDes = null;
    }
}

public static class GarageHelper
{
    static CarModel Car(int id, string name, string source, int price, float speed, float accel, float brake, float grid)
    {
        CarModel car = new CarModel(id);
        car.carName = name;
        car.carSource = source;
        car.carThumb = source;
        car.price = price;
        car.speed = speed;
        car.accel = accel;
        car.brake = brake;
        car.grid = grid;
        car.carDes = new List<string>();
        car.carDes.Add("This car is free!");
        return car;
    }

    public static List<CarModel> GetListCar()
    {
        List<CarModel> cars = new List<CarModel>();
        cars.Add(Car(1, "The Comet", "The_Comet", 0, 185, 186, 156, 216));
        cars.Add(Car(2, "The Bison", "The_Bison", 40000, 180, 120, 120, 144));
        cars.Add(Car(3, "The Bandit", "The_Bandit", 20000, 170, 120, 120, 120));
        cars.Add(Car(4, "The Missile", "The_Missile", 100000, 180, 156, 186, 206));
        cars.Add(Car(5, "The Blaze", "The_Blaze", 110000, 185, 120, 168, 144));
        cars.Add(Car(6, "The Tiger", "The_Tiger", 120000, 185, 120, 168, 144));
        cars.Add(Car(7, "Duty Foream", "Duty_Foream", 60000, 180, 156, 120, 144));
        cars.Add(Car(8, "Rampage Trigger", "Rampage_Trigger", 90000, 180, 156, 120, 144));
        cars.Add(Car(9, "Holy Scorpion", "Holy_Scorpion", 150000, 190, 198, 160, 168));
        cars.Add(Car(10, "Slender Shark", "Slender_Shark", 180000, 180, 192, 120, 168));
        cars.Add(Car(11, "Bucky Dragon", "Bucky_Dragon", 250000, 185, 120, 168, 144));
        cars.Add(Car(12, "Truck GT", "Truck GT", 250000, 185, 120, 168, 144));
        return cars;
    }

    public static List<CarModel> GetListCarUnlocked()
    {
        List<CarModel> cars = new List<CarModel>();
        cars.Add(GetListCar()[0]);
        return cars;
    }
}

[Serializable]
public class PlayerModel
{
    // The golden records pin the creation time so that they are reproducible.
    public static DateTime CreationTime = new DateTime(2026, 12, 23, 4, 0, 0, DateTimeKind.Utc);

    public bool sound;
    public bool music;
    public float volume;
    public bool shadow;
    public int quality;
    public DriveDirect driveDirect;
    public DriveType driveType;
    public int currentCar;
    public int trialCar;
    public int trialCount;
    public int currentLevel;
    public int currentMode;
    public int unlockedLevel;
    public bool firstStart;
    public int dayLogin;
    public bool dailyReward;
    public int adsSpin;
    public int freeSpin;
    public int currentGold;
    public DateTime lastLogin;
    public DateTime lastClaim;
    public RemoteConfig remoteConfig;
    public bool showRate;
    public bool showLevel;
    public bool completeLevel;
    public bool dailyRewardShow;
    public bool spinRewardShow;
    public int completeCount;
    public int failCount;
    public int magnet;
    public int x2coin;
    public List<LevelModel> levelData;
    public List<CarModel> listCar;

    public PlayerModel() { ResetData(); }

    public void ResetData()
    {
        sound = true;
        music = true;
        volume = 1f;
        shadow = false;
        quality = 0;
        driveDirect = DriveDirect.Left;
        driveType = DriveType.Button;
        currentCar = 1;
        trialCar = 0;
        trialCount = 0;
        currentLevel = 1;
        currentMode = 1;
        unlockedLevel = 1;
        firstStart = true;
        dayLogin = 1;
        dailyReward = false;
        adsSpin = 0;
        freeSpin = 0;
        remoteConfig = new RemoteConfig();
        currentGold = remoteConfig.InitGold;
        lastLogin = CreationTime;
        lastClaim = DateTime.MinValue;
        showRate = false;
        showLevel = false;
        completeLevel = false;
        dailyRewardShow = false;
        spinRewardShow = false;
        completeCount = 0;
        failCount = 0;
        magnet = 0;
        x2coin = 0;
        levelData = new List<LevelModel>();
        listCar = GarageHelper.GetListCarUnlocked();
    }
}

public static class Program
{
    static readonly CultureInfo Inv = CultureInfo.InvariantCulture;

    // ---- the golden records -------------------------------------------------------------

    // A record after a good while of play. Every string is a literal or interned, so that equal texts
    // are one object and the formatter writes each text once (as the game's own writer does).
    static PlayerModel Played()
    {
        PlayerModel p = new PlayerModel();
        p.sound = false;
        p.music = true;
        p.volume = 0.35f;
        p.shadow = true;
        p.quality = 3;
        p.driveDirect = DriveDirect.Right;
        p.driveType = DriveType.Steering;
        p.currentCar = 4;
        p.trialCar = 7;
        p.trialCount = 2;
        p.currentLevel = 38;
        p.currentMode = 2;
        p.unlockedLevel = 41;
        p.firstStart = false;
        p.dayLogin = 5;
        p.dailyReward = true;
        p.adsSpin = 3;
        p.freeSpin = 1;
        p.currentGold = 123456;
        p.lastLogin = new DateTime(2026, 12, 22, 23, 59, 58, DateTimeKind.Utc).AddTicks(1234567);
        p.lastClaim = new DateTime(2026, 12, 21, 8, 30, 0, DateTimeKind.Unspecified);
        p.remoteConfig.DurationBetweenAds = 45.5f;
        p.remoteConfig.BaseGold = 250;
        p.remoteConfig.CoinGold = 12;
        p.remoteConfig.InitGold = 500;
        p.remoteConfig.NumberRevive = 3;
        p.remoteConfig.StartCar = 2;
        p.remoteConfig.ReviveFree = 1;
        p.remoteConfig.ShowInterGarage = 1;
        p.remoteConfig.ShowInterRoute = 0;
        p.remoteConfig.DelayInter = 2;
        p.remoteConfig.NumberComplete = 4;
        p.remoteConfig.ShowInter = false;
        p.showRate = true;
        p.showLevel = false;
        p.completeLevel = true;
        p.dailyRewardShow = true;
        p.spinRewardShow = true;
        p.completeCount = 6;
        p.failCount = 9;
        p.magnet = 2;
        p.x2coin = 11;

        // 103 levels in a list that has room for 128: the 25 empty slots are one null run.
        p.levelData = new List<LevelModel>(128);
        for (int i = 1; i <= 103; i++)
        {
            LevelModel l = new LevelModel();
            l.levelId = i;
            l.levelName = string.Intern("Level " + i);
            l.goodTime = 60f + i * 0.25f;
            l.bestTime = 45.125f + i;
            l.environment = (i % 3 == 0) ? "Desert" : (i % 3 == 1 ? "City" : "Névé ❄");
            l.collectibleCoinCount = 20 + i;
            l.successCoinCount = 10 + i;
            l.perfectCoinCount = 30 + i;
            l.checkPointCount = i % 5;
            l.levelSource = (i % 10 == 0) ? null : string.Intern("Level" + (i + 2));
            l.levelTime = i * 1.5f;
            l.baseGold = 100 + 15 * i;
            l.totalGold = 1000 * i;
            l.collectedCoin = i * 7 % 50;
            l.currentTime = (i == 50) ? 9000000000L : 30 + i;
            l.star = i % 4;
            l.currentStar = (i + 1) % 4;
            l.firstTime = i > 40;
            l.unlock = i <= 41;
            l.current = i == 41;
            l.x2Coin = i == 38;
            l.magnet = i == 39;
            p.levelData.Add(l);
        }

        // Five cars in a list of capacity 8; descriptions of every shape.
        List<CarModel> catalog = GarageHelper.GetListCar();
        p.listCar = new List<CarModel>();
        p.listCar.Add(catalog[0]);
        p.listCar.Add(catalog[3]);
        p.listCar.Add(catalog[6]);
        p.listCar.Add(catalog[11]);
        CarModel own = new CarModel(42);
        own.thumbnail = "thumb_42";
        own.carName = "Ünïcödé 車 🚗";
        own.carSource = "Custom_42";
        own.carThumb = null;
        own.mass = 1234.5f;
        own.bonusPassLevel = -0.0f;
        own.speed = 1e-3f;
        own.accel = 3.4028235e38f;
        own.brake = 1.17549435e-38f;
        own.grid = -250.75f;
        own.carDes = new List<string>(4);
        own.carDes.Add("line one");
        own.carDes.Add(null);
        own.carDes.Add("");
        p.listCar.Add(own);
        p.listCar[1].carDes = null;
        p.listCar[2].carDes = new List<string>();
        p.listCar[3].carDes.Add("Big, loud \"and\" \\ slow\n second line\t.");
        p.listCar[3].price = int.MinValue;
        p.listCar[3].key = int.MaxValue;
        return p;
    }

    // Shapes the game's writer never makes but a reader must take: texts repeated as separate objects,
    // a local date-time, a single null slot, null runs of more than 255 slots, empty lists that had
    // elements once.
    static PlayerModel Variety()
    {
        PlayerModel p = new PlayerModel();
        p.lastLogin = new DateTime(2001, 2, 3, 4, 5, 6, DateTimeKind.Local);
        p.lastClaim = new DateTime(2026, 12, 23, 0, 0, 0, DateTimeKind.Utc);
        p.levelData = new List<LevelModel>();
        for (int i = 1; i <= 5; i++)
        {
            LevelModel l = new LevelModel();
            l.levelId = i;
            l.levelName = new string('x', 1) + "same";      // equal texts, separate objects
            l.environment = new StringBuilder("env").ToString();
            l.levelSource = null;
            p.levelData.Add(l);
        }
        p.levelData.Capacity = 300;                         // 295 empty slots
        p.listCar = new List<CarModel>();
        for (int i = 1; i <= 7; i++)
        {
            CarModel c = new CarModel(i);
            c.carName = new StringBuilder("car").Append(i % 2).ToString();
            c.carSource = c.carName;                         // one object referenced twice
            c.carDes = new List<string>();
            for (int j = 0; j < 300; j++) c.carDes.Add(j == 299 ? "last" : null);
            c.carDes.RemoveAt(299);
            c.carDes.Add("end");
            p.listCar.Add(c);
        }
        return p;
    }

    static void Generate(string dir)
    {
        Directory.CreateDirectory(dir);
        Write(dir, "default", new PlayerModel());
        Write(dir, "played", Played());
        Write(dir, "variety", Variety());
    }

    static void Write(string dir, string name, PlayerModel p)
    {
        File.WriteAllText(Path.Combine(dir, name + ".b64"), Encode(p) + "\n");
        File.WriteAllText(Path.Combine(dir, name + ".json"), Dump(p) + "\n");
    }

    static string Encode(PlayerModel p)
    {
        using (MemoryStream ms = new MemoryStream())
        {
            new BinaryFormatter().Serialize(ms, p);
            return Convert.ToBase64String(ms.ToArray());
        }
    }

    static PlayerModel Decode(string file)
    {
        byte[] bytes = Convert.FromBase64String(File.ReadAllText(file).Trim());
        using (MemoryStream ms = new MemoryStream(bytes))
        {
            object o = new BinaryFormatter().Deserialize(ms);
            PlayerModel p = o as PlayerModel;
            if (p == null) throw new InvalidDataException("the root object is " + o.GetType().FullName);
            return p;
        }
    }

    // ---- JSON, in the same shape as the game's record tool ------------------------------

    static string Dump(PlayerModel p)
    {
        StringBuilder s = new StringBuilder();
        s.Append("{");
        Field(s, "sound", p.sound); Field(s, "music", p.music); Field(s, "volume", p.volume);
        Field(s, "shadow", p.shadow); Field(s, "quality", p.quality);
        Key(s, "driveDirect"); s.Append(Str(p.driveDirect.ToString())).Append(",");
        Key(s, "driveType"); s.Append(Str(p.driveType.ToString())).Append(",");
        Field(s, "currentCar", p.currentCar); Field(s, "trialCar", p.trialCar); Field(s, "trialCount", p.trialCount);
        Field(s, "currentLevel", p.currentLevel); Field(s, "currentMode", p.currentMode);
        Field(s, "unlockedLevel", p.unlockedLevel); Field(s, "firstStart", p.firstStart);
        Field(s, "dayLogin", p.dayLogin); Field(s, "dailyReward", p.dailyReward); Field(s, "adsSpin", p.adsSpin);
        Field(s, "freeSpin", p.freeSpin); Field(s, "currentGold", p.currentGold);
        Key(s, "lastLogin"); s.Append(Date(p.lastLogin)).Append(",");
        Key(s, "lastClaim"); s.Append(Date(p.lastClaim)).Append(",");
        RemoteConfig r = p.remoteConfig;
        Key(s, "remoteConfig"); s.Append("{");
        Field(s, "DurationBetweenAds", r.DurationBetweenAds); Field(s, "BaseGold", r.BaseGold);
        Field(s, "CoinGold", r.CoinGold); Field(s, "InitGold", r.InitGold); Field(s, "NumberRevive", r.NumberRevive);
        Field(s, "StartCar", r.StartCar); Field(s, "ReviveFree", r.ReviveFree);
        Field(s, "ShowInterGarage", r.ShowInterGarage); Field(s, "ShowInterRoute", r.ShowInterRoute);
        Field(s, "DelayInter", r.DelayInter); Field(s, "NumberComplete", r.NumberComplete);
        Key(s, "ShowInter"); s.Append(r.ShowInter ? "true" : "false");
        s.Append("},");
        Field(s, "showRate", p.showRate); Field(s, "showLevel", p.showLevel); Field(s, "completeLevel", p.completeLevel);
        Field(s, "dailyRewardShow", p.dailyRewardShow); Field(s, "spinRewardShow", p.spinRewardShow);
        Field(s, "completeCount", p.completeCount); Field(s, "failCount", p.failCount);
        Field(s, "magnet", p.magnet); Field(s, "x2coin", p.x2coin);
        Key(s, "levelData");
        ListHead(s, p.levelData.Capacity, Version(p.levelData));
        for (int i = 0; i < p.levelData.Count; i++)
        {
            LevelModel l = p.levelData[i];
            if (i > 0) s.Append(",");
            if (l == null) { s.Append("null"); continue; }
            s.Append("{");
            Field(s, "levelId", l.levelId); Field(s, "levelName", l.levelName);
            Field(s, "goodTime", l.goodTime); Field(s, "bestTime", l.bestTime);
            Field(s, "environment", l.environment); Field(s, "collectibleCoinCount", l.collectibleCoinCount);
            Field(s, "successCoinCount", l.successCoinCount); Field(s, "perfectCoinCount", l.perfectCoinCount);
            Field(s, "checkPointCount", l.checkPointCount); Field(s, "levelSource", l.levelSource);
            Field(s, "levelTime", l.levelTime); Field(s, "baseGold", l.baseGold); Field(s, "totalGold", l.totalGold);
            Field(s, "collectedCoin", l.collectedCoin);
            Key(s, "currentTime"); s.Append(l.currentTime.ToString(Inv)).Append(",");
            Field(s, "star", l.star); Field(s, "currentStar", l.currentStar); Field(s, "firstTime", l.firstTime);
            Field(s, "unlock", l.unlock); Field(s, "current", l.current); Field(s, "x2Coin", l.x2Coin);
            Key(s, "magnet"); s.Append(l.magnet ? "true" : "false");
            s.Append("}");
        }
        s.Append("]},");
        Key(s, "listCar");
        ListHead(s, p.listCar.Capacity, Version(p.listCar));
        for (int i = 0; i < p.listCar.Count; i++)
        {
            CarModel c = p.listCar[i];
            if (i > 0) s.Append(",");
            if (c == null) { s.Append("null"); continue; }
            s.Append("{");
            Field(s, "carId", c.carId); Field(s, "price", c.price); Field(s, "key", c.key);
            Field(s, "thumbnail", c.thumbnail); Field(s, "carName", c.carName); Field(s, "carSource", c.carSource);
            Field(s, "mass", c.mass); Field(s, "bonusPassLevel", c.bonusPassLevel); Field(s, "speed", c.speed);
            Field(s, "accel", c.accel); Field(s, "brake", c.brake); Field(s, "grid", c.grid);
            Field(s, "carThumb", c.carThumb);
            Key(s, "carDes");
            if (c.carDes == null) s.Append("null");
            else
            {
                ListHead(s, c.carDes.Capacity, Version(c.carDes));
                for (int j = 0; j < c.carDes.Count; j++)
                {
                    if (j > 0) s.Append(",");
                    s.Append(Str(c.carDes[j]));
                }
                s.Append("]}");
            }
            s.Append("}");
        }
        s.Append("]}}");
        return s.ToString();
    }

    static int Version<T>(List<T> list)
    {
        System.Reflection.FieldInfo f = typeof(List<T>).GetField("_version",
            System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
        return (int)f.GetValue(list);
    }

    static void ListHead(StringBuilder s, int capacity, int version)
    {
        s.Append("{\"capacity\":").Append(capacity.ToString(Inv))
         .Append(",\"version\":").Append(version.ToString(Inv)).Append(",\"items\":[");
    }

    static void Key(StringBuilder s, string k) { s.Append(Str(k)).Append(":"); }
    static void Field(StringBuilder s, string k, bool v) { Key(s, k); s.Append(v ? "true" : "false").Append(","); }
    static void Field(StringBuilder s, string k, int v) { Key(s, k); s.Append(v.ToString(Inv)).Append(","); }
    static void Field(StringBuilder s, string k, string v) { Key(s, k); s.Append(Str(v)).Append(","); }
    static void Field(StringBuilder s, string k, float v) { Key(s, k); s.Append(Float(v)).Append(","); }

    static string Float(float v)
    {
        if (float.IsNaN(v)) return "\"NaN\"";
        if (float.IsPositiveInfinity(v)) return "\"Infinity\"";
        if (float.IsNegativeInfinity(v)) return "\"-Infinity\"";
        if (v == 0 && BitConverter.DoubleToInt64Bits(v) < 0) return "-0.0";
        return v.ToString("G9", Inv);
    }

    static string Date(DateTime d)
    {
        return "{\"ticks\":" + d.Ticks.ToString(Inv) + ",\"kind\":\"" + d.Kind + "\"}";
    }

    static string Str(string v)
    {
        if (v == null) return "null";
        StringBuilder s = new StringBuilder("\"");
        foreach (char c in v)
        {
            switch (c)
            {
                case '"': s.Append("\\\""); break;
                case '\\': s.Append("\\\\"); break;
                case '\n': s.Append("\\n"); break;
                case '\r': s.Append("\\r"); break;
                case '\t': s.Append("\\t"); break;
                default:
                    if (c < 0x20) s.Append("\\u").Append(((int)c).ToString("x4"));
                    else s.Append(c);
                    break;
            }
        }
        return s.Append("\"").ToString();
    }

    // ---- comparing with the expected values ---------------------------------------------

    // A small JSON reader: objects, arrays, strings, numbers kept as their text, true/false/null.
    sealed class Json
    {
        readonly string t;
        int i;
        Json(string text) { t = text; }

        public static object Parse(string text)
        {
            Json j = new Json(text);
            object v = j.Value();
            j.Space();
            if (j.i != j.t.Length) throw new FormatException("text after the JSON value at " + j.i);
            return v;
        }

        void Space() { while (i < t.Length && char.IsWhiteSpace(t[i])) i++; }

        object Value()
        {
            Space();
            if (i >= t.Length) throw new FormatException("unexpected end of JSON");
            char c = t[i];
            if (c == '{')
            {
                i++;
                Dictionary<string, object> o = new Dictionary<string, object>();
                Space();
                if (t[i] == '}') { i++; return o; }
                while (true)
                {
                    Space();
                    string k = (string)Value();
                    Space();
                    Expect(':');
                    o[k] = Value();
                    Space();
                    if (t[i] == ',') { i++; continue; }
                    Expect('}');
                    return o;
                }
            }
            if (c == '[')
            {
                i++;
                List<object> a = new List<object>();
                Space();
                if (t[i] == ']') { i++; return a; }
                while (true)
                {
                    a.Add(Value());
                    Space();
                    if (t[i] == ',') { i++; continue; }
                    Expect(']');
                    return a;
                }
            }
            if (c == '"') return StringValue();
            if (t.Substring(i).StartsWith("true")) { i += 4; return true; }
            if (t.Substring(i).StartsWith("false")) { i += 5; return false; }
            if (t.Substring(i).StartsWith("null")) { i += 4; return null; }
            int start = i;
            while (i < t.Length && "+-0123456789.eE".IndexOf(t[i]) >= 0) i++;
            if (start == i) throw new FormatException("bad JSON at " + i);
            return new Number(t.Substring(start, i - start));
        }

        void Expect(char c)
        {
            if (i >= t.Length || t[i] != c) throw new FormatException("expected '" + c + "' at " + i);
            i++;
        }

        string StringValue()
        {
            Expect('"');
            StringBuilder s = new StringBuilder();
            while (true)
            {
                char c = t[i++];
                if (c == '"') return s.ToString();
                if (c != '\\') { s.Append(c); continue; }
                char e = t[i++];
                switch (e)
                {
                    case 'n': s.Append('\n'); break;
                    case 't': s.Append('\t'); break;
                    case 'r': s.Append('\r'); break;
                    case 'b': s.Append('\b'); break;
                    case 'f': s.Append('\f'); break;
                    case 'u': s.Append((char)int.Parse(t.Substring(i, 4), NumberStyles.HexNumber)); i += 4; break;
                    default: s.Append(e); break;
                }
            }
        }
    }

    sealed class Number
    {
        public readonly string Text;
        public Number(string text) { Text = text; }
    }

    sealed class Comparer
    {
        public readonly List<string> Differences = new List<string>();

        Dictionary<string, object> Obj(object o, string path)
        {
            Dictionary<string, object> d = o as Dictionary<string, object>;
            if (d == null) throw new FormatException(path + ": expected a JSON object");
            return d;
        }

        object Get(Dictionary<string, object> o, string key, string path)
        {
            object v;
            if (!o.TryGetValue(key, out v)) throw new FormatException(path + "." + key + ": missing in the expected values");
            return v;
        }

        void Diff(string path, string expected, string actual)
        {
            if (expected != actual) Differences.Add(path + ": expected " + expected + ", got " + actual);
        }

        public void Bool(Dictionary<string, object> o, string key, string path, bool actual)
        {
            object v = Get(o, key, path);
            Diff(path + "." + key, v is bool ? ((bool)v ? "true" : "false") : "(not a bool)", actual ? "true" : "false");
        }

        public void Int(Dictionary<string, object> o, string key, string path, long actual)
        {
            Number n = Get(o, key, path) as Number;
            Diff(path + "." + key, n == null ? "(not a number)" : long.Parse(n.Text, Inv).ToString(Inv), actual.ToString(Inv));
        }

        public void Float(Dictionary<string, object> o, string key, string path, float actual)
        {
            object v = Get(o, key, path);
            string expected;
            Number n = v as Number;
            if (n != null) expected = Program.Float(ParseFloat(n.Text));
            else if (v is string) expected = "\"" + (string)v + "\"";
            else expected = "(not a number)";
            Diff(path + "." + key, expected, Program.Float(actual));
        }

        // The platform's number parser drops the sign of a negative zero.
        static float ParseFloat(string text)
        {
            float f = (float)double.Parse(text, Inv);
            if (f == 0 && text.TrimStart().StartsWith("-")) f = -f;
            return f;
        }

        public void String(Dictionary<string, object> o, string key, string path, string actual)
        {
            object v = Get(o, key, path);
            Diff(path + "." + key, v == null ? "null" : (v is string ? Str((string)v) : "(not a string)"), Str(actual));
        }

        public void Enum(Dictionary<string, object> o, string key, string path, object actual)
        {
            object v = Get(o, key, path);
            string a = actual.ToString();
            Number n = v as Number;
            Diff(path + "." + key, n != null ? System.Enum.ToObject(actual.GetType(), int.Parse(n.Text, Inv)).ToString() : (string)v, a);
        }

        public void Date(Dictionary<string, object> o, string key, string path, DateTime actual)
        {
            Dictionary<string, object> d = Obj(Get(o, key, path), path + "." + key);
            Int(d, "ticks", path + "." + key, actual.Ticks);
            Diff(path + "." + key + ".kind", (string)Get(d, "kind", path + "." + key), actual.Kind.ToString());
        }

        public List<object> ListHead<T>(Dictionary<string, object> o, string key, string path, List<T> actual)
        {
            object v = Get(o, key, path);
            if (v == null || actual == null)
            {
                Diff(path + "." + key, v == null ? "null" : "a list", actual == null ? "null" : "a list");
                return null;
            }
            Dictionary<string, object> d = Obj(v, path + "." + key);
            Int(d, "capacity", path + "." + key, actual.Capacity);
            if (d.ContainsKey("version")) Int(d, "version", path + "." + key, Version(actual));
            List<object> items = Get(d, "items", path + "." + key) as List<object>;
            if (items == null) throw new FormatException(path + "." + key + ".items: expected an array");
            Int(new Dictionary<string, object> { { "count", new Number(items.Count.ToString(Inv)) } }, "count",
                path + "." + key, actual.Count);
            return items.Count == actual.Count ? items : null;
        }
    }

    static List<string> Compare(PlayerModel p, object expectedJson)
    {
        Comparer c = new Comparer();
        Dictionary<string, object> e = (Dictionary<string, object>)expectedJson;
        string r0 = "record";
        c.Bool(e, "sound", r0, p.sound); c.Bool(e, "music", r0, p.music); c.Float(e, "volume", r0, p.volume);
        c.Bool(e, "shadow", r0, p.shadow); c.Int(e, "quality", r0, p.quality);
        c.Enum(e, "driveDirect", r0, p.driveDirect); c.Enum(e, "driveType", r0, p.driveType);
        c.Int(e, "currentCar", r0, p.currentCar); c.Int(e, "trialCar", r0, p.trialCar);
        c.Int(e, "trialCount", r0, p.trialCount); c.Int(e, "currentLevel", r0, p.currentLevel);
        c.Int(e, "currentMode", r0, p.currentMode); c.Int(e, "unlockedLevel", r0, p.unlockedLevel);
        c.Bool(e, "firstStart", r0, p.firstStart); c.Int(e, "dayLogin", r0, p.dayLogin);
        c.Bool(e, "dailyReward", r0, p.dailyReward); c.Int(e, "adsSpin", r0, p.adsSpin);
        c.Int(e, "freeSpin", r0, p.freeSpin); c.Int(e, "currentGold", r0, p.currentGold);
        c.Date(e, "lastLogin", r0, p.lastLogin); c.Date(e, "lastClaim", r0, p.lastClaim);
        Dictionary<string, object> re = (Dictionary<string, object>)e["remoteConfig"];
        RemoteConfig r = p.remoteConfig;
        string rp = "record.remoteConfig";
        if (r == null) c.Differences.Add(rp + ": null");
        else
        {
            c.Float(re, "DurationBetweenAds", rp, r.DurationBetweenAds); c.Int(re, "BaseGold", rp, r.BaseGold);
            c.Int(re, "CoinGold", rp, r.CoinGold); c.Int(re, "InitGold", rp, r.InitGold);
            c.Int(re, "NumberRevive", rp, r.NumberRevive); c.Int(re, "StartCar", rp, r.StartCar);
            c.Int(re, "ReviveFree", rp, r.ReviveFree); c.Int(re, "ShowInterGarage", rp, r.ShowInterGarage);
            c.Int(re, "ShowInterRoute", rp, r.ShowInterRoute); c.Int(re, "DelayInter", rp, r.DelayInter);
            c.Int(re, "NumberComplete", rp, r.NumberComplete); c.Bool(re, "ShowInter", rp, r.ShowInter);
        }
        c.Bool(e, "showRate", r0, p.showRate); c.Bool(e, "showLevel", r0, p.showLevel);
        c.Bool(e, "completeLevel", r0, p.completeLevel); c.Bool(e, "dailyRewardShow", r0, p.dailyRewardShow);
        c.Bool(e, "spinRewardShow", r0, p.spinRewardShow); c.Int(e, "completeCount", r0, p.completeCount);
        c.Int(e, "failCount", r0, p.failCount); c.Int(e, "magnet", r0, p.magnet); c.Int(e, "x2coin", r0, p.x2coin);
        List<object> levels = c.ListHead(e, "levelData", r0, p.levelData);
        if (levels != null)
        {
            for (int i = 0; i < levels.Count; i++)
            {
                string lp = "record.levelData[" + i + "]";
                LevelModel l = p.levelData[i];
                Dictionary<string, object> le = (Dictionary<string, object>)levels[i];
                c.Int(le, "levelId", lp, l.levelId); c.String(le, "levelName", lp, l.levelName);
                c.Float(le, "goodTime", lp, l.goodTime); c.Float(le, "bestTime", lp, l.bestTime);
                c.String(le, "environment", lp, l.environment);
                c.Int(le, "collectibleCoinCount", lp, l.collectibleCoinCount);
                c.Int(le, "successCoinCount", lp, l.successCoinCount);
                c.Int(le, "perfectCoinCount", lp, l.perfectCoinCount);
                c.Int(le, "checkPointCount", lp, l.checkPointCount); c.String(le, "levelSource", lp, l.levelSource);
                c.Float(le, "levelTime", lp, l.levelTime); c.Int(le, "baseGold", lp, l.baseGold);
                c.Int(le, "totalGold", lp, l.totalGold); c.Int(le, "collectedCoin", lp, l.collectedCoin);
                c.Int(le, "currentTime", lp, l.currentTime); c.Int(le, "star", lp, l.star);
                c.Int(le, "currentStar", lp, l.currentStar); c.Bool(le, "firstTime", lp, l.firstTime);
                c.Bool(le, "unlock", lp, l.unlock); c.Bool(le, "current", lp, l.current);
                c.Bool(le, "x2Coin", lp, l.x2Coin); c.Bool(le, "magnet", lp, l.magnet);
            }
        }
        List<object> cars = c.ListHead(e, "listCar", r0, p.listCar);
        if (cars != null)
        {
            for (int i = 0; i < cars.Count; i++)
            {
                string cp = "record.listCar[" + i + "]";
                CarModel car = p.listCar[i];
                Dictionary<string, object> ce = (Dictionary<string, object>)cars[i];
                c.Int(ce, "carId", cp, car.carId); c.Int(ce, "price", cp, car.price); c.Int(ce, "key", cp, car.key);
                c.String(ce, "thumbnail", cp, car.thumbnail); c.String(ce, "carName", cp, car.carName);
                c.String(ce, "carSource", cp, car.carSource); c.Float(ce, "mass", cp, car.mass);
                c.Float(ce, "bonusPassLevel", cp, car.bonusPassLevel); c.Float(ce, "speed", cp, car.speed);
                c.Float(ce, "accel", cp, car.accel); c.Float(ce, "brake", cp, car.brake);
                c.Float(ce, "grid", cp, car.grid); c.String(ce, "carThumb", cp, car.carThumb);
                List<object> des = c.ListHead(ce, "carDes", cp, car.carDes);
                if (des != null)
                {
                    for (int j = 0; j < des.Count; j++)
                    {
                        string expected = des[j] == null ? "null" : Str((string)des[j]);
                        string actual = Str(car.carDes[j]);
                        if (expected != actual)
                            c.Differences.Add(cp + ".carDes[" + j + "]: expected " + expected + ", got " + actual);
                    }
                }
            }
        }
        return c.Differences;
    }

    public static int Main(string[] args)
    {
        try
        {
            if (args.Length == 2 && args[0] == "generate")
            {
                Generate(args[1]);
                return 0;
            }
            if (args.Length == 2 && args[0] == "dump")
            {
                Console.Out.Write(Dump(Decode(args[1])) + "\n");
                return 0;
            }
            if (args.Length == 3 && args[0] == "check")
            {
                PlayerModel p = Decode(args[1]);
                object expected = Json.Parse(File.ReadAllText(args[2], Encoding.UTF8));
                List<string> differences = Compare(p, expected);
                foreach (string d in differences) Console.Error.WriteLine(d);
                if (differences.Count > 0)
                {
                    Console.Error.WriteLine(args[1] + ": " + differences.Count + " member(s) differ");
                    return 1;
                }
                Console.Out.WriteLine(args[1] + ": every member as expected");
                return 0;
            }
            Console.Error.WriteLine("usage: Kestrova.exe generate <dir> | dump <file.b64> | check <file.b64> <expected.json>");
            return 2;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }
}
